/*
 * Builds the command table in two passes. First, every catalogue name gets a placeholder body that
 * fails with its not-available text, and is marked unbuilt. Then each area's registration replaces
 * the bodies it owns through add, which marks them built. Since add refuses names outside the
 * catalogue, one bad name fails the whole table through TRY.
 */
#include "src/commands/registry.h"

#include <algorithm>

namespace tn::commands {

std::string not_available_text(std::string_view name)
{
    return "The command " + std::string(name) + " is not available in this version of Tessarine yet.";
}

Result<Registry> Registry::with_registrations(std::span<const Registration> registrations)
{
    Registry registry;
    for (const CommandSpec& spec : catalogue()) {
        // The lambda captures its own copy of the name, so the placeholder's error text does not
        // depend on this loop variable.
        std::string name = spec.name;
        registry.m_bodies.emplace(
            name, [name](CommandContext&) -> Result<json::Value> { return Error(not_available_text(name)); });
        registry.m_built.emplace(name, false);
    }
    // Registrations run in the given order and the first failure returns at once; a name added
    // twice keeps the later body.
    for (Registration registration : registrations)
        TRY(registration(registry));
    return registry;
}

Result<Registry> Registry::with_all_commands()
{
    static constexpr Registration areas[] { register_shell_commands, register_path_commands, register_note_commands,
        register_export_commands, register_gitsync_commands, register_state_commands, register_media_commands,
        register_md_import_commands, register_search_commands, register_chat_commands, register_moodle_commands,
        register_gnotebook_commands };
    return with_registrations(areas);
}

Result<void> Registry::add(std::string_view name, CommandBody body)
{
    auto it = m_bodies.find(std::string(name));
    if (it == m_bodies.end())
        return Error("the command table registers " + std::string(name) + ", which is not in the catalogue");
    it->second = std::move(body);
    m_built[std::string(name)] = true;
    return {};
}

const CommandBody* Registry::find(std::string_view name) const
{
    auto it = m_bodies.find(std::string(name));
    return it == m_bodies.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::unavailable() const
{
    std::vector<std::string> names;
    for (const auto& [name, built] : m_built) {
        if (!built)
            names.push_back(name);
    }
    // Sorted because the map's order is unspecified: unbuilt "b" and "a" answer ["a", "b"].
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tn::commands
