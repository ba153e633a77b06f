#pragma once

// Finds a command by its exact name and runs it: synchronous commands inside
// the call, asynchronous ones as tasks on the runtime. Every handled request
// is answered exactly once.

#include "src/commands/registry.h"
#include "src/commands/request.h"
#include "src/commands/services.h"
#include "src/runtime/runtime.h"

namespace tn::commands {

class Dispatcher {
public:
    Dispatcher(Registry registry, Services& services, runtime::Runtime& runtime);

    // False when no command bears the name: the request is released without
    // an answer, and the transport answers it (see `handle`).
    bool dispatch(Request request);

    // What a transport calls: dispatch, or answer "Command X not found".
    void handle(Request request);

    const Registry& registry() const { return m_registry; }

private:
    void run(const CommandSpec& spec, const CommandBody& body, Request& request);

    Registry m_registry;
    Services& m_services;
    runtime::Runtime& m_runtime;
};

std::string not_found_text(std::string_view name);
std::string refused_sender_text(const Sender& sender);

} // namespace tn::commands
