#pragma once

// The command table: one body per command of the catalogue. A command whose
// area is not built yet answers that it is not available, by name.

#include "records/json/value.h"
#include "records/result.h"
#include "src/commands/arguments.h"
#include "src/commands/catalogue.h"
#include "src/commands/request.h"
#include "src/commands/services.h"

#include <functional>
#include <span>
#include <string>
#include <unordered_map>

namespace tn::commands {

struct CommandContext {
    const CommandSpec& spec;
    const Args& args;
    Services& services;
    const Request& request;
};

// Bodies answer a Reply; one written as Result<json::Value> converts.
using CommandBody = std::function<Result<Reply>(CommandContext&)>;

class Registry;
// One area's registration of the bodies it owns.
using Registration = Result<void> (*)(Registry&);

class Registry {
public:
    // A table holding every catalogue command, with the bodies built so far.
    // A body registered under a name the catalogue does not hold fails the
    // whole table with that name: a mistyped name stops the program at start
    // instead of leaving its command answering "not available".
    static Result<Registry> with_all_commands();
    // The same over the given registrations only.
    static Result<Registry> with_registrations(std::span<const Registration> registrations);

    // Replaces the body of a catalogue command; an unknown name is refused.
    Result<void> add(std::string_view name, CommandBody body);
    const CommandBody* find(std::string_view name) const;
    // Names of the commands that still answer "not available".
    std::vector<std::string> unavailable() const;

private:
    std::unordered_map<std::string, CommandBody> m_bodies;
    std::unordered_map<std::string, bool> m_built;
};

// The text of a command whose body is not in this build.
std::string not_available_text(std::string_view name);

// Each area registers the bodies it owns.
Result<void> register_shell_commands(Registry& registry);
Result<void> register_path_commands(Registry& registry);
Result<void> register_note_commands(Registry& registry);
Result<void> register_export_commands(Registry& registry);
Result<void> register_gitsync_commands(Registry& registry);
Result<void> register_state_commands(Registry& registry);
Result<void> register_media_commands(Registry& registry);
Result<void> register_md_import_commands(Registry& registry);
Result<void> register_search_commands(Registry& registry);
Result<void> register_chat_commands(Registry& registry);
Result<void> register_moodle_commands(Registry& registry);
Result<void> register_gnotebook_commands(Registry& registry);

} // namespace tn::commands
