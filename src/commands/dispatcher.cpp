/*
 * Turns a Request into exactly one answer through its responder. A refused sender, an unknown
 * name, an argument error, a command failure and a result each end in one respond call, except a
 * deferred result, whose body answers later by itself. Synchronous bodies run inside dispatch,
 * where any std::exception becomes an error answer. Asynchronous ones are moved into a runtime
 * task, whose failure text is answered through a copy of the responder taken before the move.
 */
#include "src/commands/dispatcher.h"

#include "records/json/writer.h"

#include <exception>

namespace tn::commands {

Answer Answer::value(const json::Value& value)
{
    return Answer { true, json::write_compact(value) };
}

Answer Answer::reply(const Reply& reply)
{
    // A reply that already carries JSON text is sent as it is; otherwise its value is written
    // compactly.
    return reply.text() ? Answer { true, *reply.text() } : value(reply.value());
}

Answer Answer::error(std::string_view text)
{
    // Error text is written as a JSON string, so the answer holds it quoted and escaped.
    return Answer { false, json::write_compact(json::Value(text)) };
}

std::string not_found_text(std::string_view name)
{
    return "Command " + std::string(name) + " not found";
}

std::string refused_sender_text(const Sender& sender)
{
    return "Commands are only accepted from Tessarine's own page, not from " + sender.description + ".";
}

Dispatcher::Dispatcher(Registry registry, Services& services, runtime::Runtime& runtime)
    : m_registry(std::move(registry))
    , m_services(services)
    , m_runtime(runtime)
{
}

void Dispatcher::run(const CommandSpec& spec, const CommandBody& body, Request& request)
{
    auto args = Args::read(spec, request.body);
    if (!args) {
        request.responder->respond(Answer::error(args.error().text()));
        return;
    }
    CommandContext context { spec, args.value(), m_services, request };
    auto result = body(context);
    // A deferred result means the body kept the request to answer later, so nothing is sent here.
    if (result && result.value().is_deferred())
        return;
    request.responder->respond(result ? Answer::reply(result.value()) : Answer::error(result.error().text()));
}

bool Dispatcher::dispatch(Request request)
{
    if (!request.sender.may_call_commands()) {
        // Refused before the name is even looked at: an outside page learns
        // nothing about which commands exist.
        request.responder->respond(Answer::error(refused_sender_text(request.sender)));
        return true;
    }
    const CommandSpec* spec = find_command(request.name);
    const CommandBody* body = m_registry.find(request.name);
    // Both a catalogue entry and a registered body are needed; if either is missing, the name
    // counts as not found.
    if (!spec || !body)
        return false;

    if (spec->kind == CommandKind::Sync) {
        try {
            run(*spec, *body, request);
        } catch (const std::exception& error) {
            request.responder->respond(Answer::error(error.what()));
        }
        return true;
    }

    // Copied before the request is moved into the task, so the failure handler still has a
    // responder.
    auto responder = request.responder;
    m_runtime.spawn([this, spec, body, request = std::move(request)]() mutable { run(*spec, *body, request); },
        [responder](std::string failure) { responder->respond(Answer::error(failure)); });
    return true;
}

void Dispatcher::handle(Request request)
{
    // The name and the responder are copied because dispatch consumes the request.
    std::string name = request.name;
    auto responder = request.responder;
    if (!dispatch(std::move(request)))
        responder->respond(Answer::error(not_found_text(name)));
}

} // namespace tn::commands
