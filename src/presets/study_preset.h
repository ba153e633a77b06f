#pragma once

// The two study setup commands: what a preset would create, and laying it
// out under a root folder (notebooks with covers, exercise folders, Home).

#include "records/result.h"
#include "src/state/app_paths.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::presets {

struct StudyPresetInfo {
    std::string name;
    std::vector<std::string> notebooks;
    std::vector<std::string> folders;
    std::optional<std::string> thumbnail_data_url;
    std::string default_root;
};

struct StudyPresetResult {
    std::string root;
    std::vector<std::string> created_notebooks;
    std::vector<std::string> created_folders;
    std::vector<std::string> skipped;
};

// USERPROFILE (trimmed, quotes stripped) joined with root_default, else
// root_default alone.
std::filesystem::path default_preset_root(std::string_view root_default);
// Refuses an empty or absolute path, one holding ":" or an empty, "." or
// ".." segment: "Preset path is not relative: <path>".
Result<std::filesystem::path> join_preset_path(const std::filesystem::path& root, std::string_view relative);
// "data:<type>;base64,..." for PNG, JPEG, GIF and WebP; nothing otherwise.
std::optional<std::string> picture_data_url(std::string_view bytes);

Result<StudyPresetInfo> study_preset_info(std::string_view id);
Result<StudyPresetResult> create_study_preset(
    const state::AppState& paths, std::string_view id, std::string_view root, bool create_folders);

std::string write_info_compact(const StudyPresetInfo& info);
std::string write_result_compact(const StudyPresetResult& result);

} // namespace tn::presets
