#include "src/commands/registry.h"

#include <algorithm>

namespace tn::commands {

std::string not_available_text(std::string_view name)
{
    return "The command " + std::string(name) + " is not available in this version of Tessarine yet.";
}

Registry Registry::with_all_commands()
{
    Registry registry;
    for (const CommandSpec& spec : catalogue()) {
        std::string name = spec.name;
        registry.m_bodies.emplace(
            name, [name](CommandContext&) -> Result<json::Value> { return Error(not_available_text(name)); });
        registry.m_built.emplace(name, false);
    }
    register_shell_commands(registry);
    register_path_commands(registry);
    register_note_commands(registry);
    register_export_commands(registry);
    register_gitsync_commands(registry);
    register_state_commands(registry);
    register_media_commands(registry);
    register_md_import_commands(registry);
    register_search_commands(registry);
    register_chat_commands(registry);
    register_moodle_commands(registry);
    return registry;
}

Result<void> Registry::add(std::string_view name, CommandBody body)
{
    auto it = m_bodies.find(std::string(name));
    if (it == m_bodies.end())
        return Error("no command " + std::string(name) + " in the catalogue");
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
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tn::commands
