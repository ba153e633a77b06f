#pragma once

// The compiled-in tree of study presets: folders and files by their
// "/"-separated paths relative to presets/, one folder per preset id.

#include "records/app/state_files.h"
#include "records/result.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tn::presets {

struct PresetEntry {
    const char* path;
    bool folder;
    const unsigned char* bytes;
    size_t size;

    std::string_view data() const { return { reinterpret_cast<const char*>(bytes), size }; }
};

// Every entry, sorted byte-wise by path (generated at build time).
std::span<const PresetEntry> preset_tree();

// Compared component by component ("/" and "\" both separate), case-sensitively.
const PresetEntry* find_preset_entry(std::string_view path);
// The bytes of id/relative ("/" trimmed from both ends); nothing for a
// folder or a missing entry.
std::optional<std::string_view> preset_file(std::string_view id, std::string_view relative);
// "Unknown study preset: <id>", "Study preset <id> has no preset.json", the
// reader's message, or "Study preset id mismatch: <id>".
Result<app::PresetManifest> read_preset_manifest(std::string_view id);

} // namespace tn::presets
