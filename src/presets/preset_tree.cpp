/*
 * Looks up compiled-in preset entries by path and reads a preset's manifest through them. Paths
 * are split into components on either slash, so "a//b/" and "a\b" both match the entry "a/b". Each
 * lookup scans the entries in order.
 */
#include "src/presets/preset_tree.h"

#include <vector>

namespace tn::presets {

namespace {

std::vector<std::string_view> components(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Running to start == size takes the last component. Empty pieces from repeated or edge
    // separators are skipped: "/x//y" gives {x, y}.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

const PresetEntry* find_preset_entry(std::string_view path)
{
    auto wanted = components(path);
    // An empty or all-separator path matches nothing rather than the first entry.
    if (wanted.empty())
        return nullptr;
    for (const PresetEntry& entry : preset_tree())
        if (components(entry.path) == wanted)
            return &entry;
    return nullptr;
}

std::optional<std::string_view> preset_file(std::string_view id, std::string_view relative)
{
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    while (!relative.empty() && relative.back() == '/')
        relative.remove_suffix(1);
    std::string path(id);
    if (!relative.empty())
        path += "/" + std::string(relative);
    const PresetEntry* entry = find_preset_entry(path);
    // A folder has no bytes to answer.
    if (!entry || entry->folder)
        return std::nullopt;
    return entry->data();
}

Result<app::PresetManifest> read_preset_manifest(std::string_view id)
{
    const PresetEntry* folder = find_preset_entry(id);
    if (!folder || !folder->folder)
        return Error("Unknown study preset: " + std::string(id));
    auto bytes = preset_file(id, "preset.json");
    if (!bytes)
        return Error("Study preset " + std::string(id) + " has no preset.json");
    app::PresetManifest manifest = TRY(app::read_preset_manifest(*bytes));
    // The manifest's own id must equal the folder it was found under.
    if (manifest.id != id)
        return Error("Study preset id mismatch: " + std::string(id));
    return manifest;
}

} // namespace tn::presets
