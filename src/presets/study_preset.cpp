/*
 * Describes study presets and lays them out on disk. study_preset_info reads a preset's manifest
 * and thumbnail. create_study_preset resolves the root folder and writes each notebook's data file
 * from the compiled-in tree. It then creates the plain folders with a .keep marker, restores cover
 * icons and adds the notebooks to the home list. Every manifest path goes through
 * join_preset_path, which refuses absolute, drive-like, empty, "." and ".." parts, so writes stay
 * under the root. Both results are serialised as compact JSON by the two write_*_compact
 * functions.
 */
#include "src/presets/study_preset.h"

#include "records/app/notebook_data.h"
#include "records/json/value.h"
#include "records/json/writer.h"
#include "records/text/base64.h"
#include "records/text/white_space.h"
#include "src/home/detection.h"
#include "src/home/home_edit.h"
#include "src/naming/text_case.h"
#include "src/notebook/notebook_folder.h"
#include "src/presets/preset_tree.h"
#include "src/state/state_files.h"

#include <algorithm>

namespace tn::presets {

namespace fs = std::filesystem;

namespace {

std::string trim_quotes(std::string text)
{
    // White space is trimmed first, then every leading and trailing quote: "\"C:\Users\x\"" gives
    // C:\Users\x. Inner quotes stay, and a text made only of quotes gives "".
    text = std::string(text::trim_white_space(text));
    size_t start = text.find_first_not_of('"');
    if (start == std::string::npos)
        return "";
    size_t end = text.find_last_not_of('"');
    return text.substr(start, end - start + 1);
}

std::string text_of(const fs::path& path)
{
    return naming::lossy_text(path);
}

std::string json_string(std::string_view text)
{
    return json::write_compact(json::Value(text));
}

std::string json_strings(const std::vector<std::string>& texts)
{
    // Each element is escaped by the JSON writer; an empty list gives [].
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        out += std::string(i ? "," : "") + json_string(texts[i]);
    return out + "]";
}

Error is_a_file(const fs::path& path)
{
    return Error(text_of(path) + " is a file");
}

bool is_file(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

Result<void> create_folder(const fs::path& path)
{
    std::error_code error;
    fs::create_directories(path, error);
    if (error)
        return Error(state::os_error_text(error.value()));
    return {};
}

// A separator that stands after a note cannot stand in a notebook without notes.
void drop_anchored_separators(app::NotebookData& data)
{
    if (!data.separators)
        return;
    const auto& s = *data.separators;
    bool anchored = false;
    // A non-blank `after` in any entry of any of the four sort lists drops every separator, not
    // just that entry.
    for (const auto* list : { &s.name, &s.name_desc, &s.created, &s.created_desc })
        for (const auto& entry : *list)
            anchored = anchored || !text::trim_white_space(entry.after).empty();
    if (anchored)
        data.separators.reset();
}

} // namespace

fs::path default_preset_root(std::string_view root_default)
{
    // An empty USERPROFILE, or one made only of quotes, falls back to root_default as a path
    // relative to the working folder.
    if (auto profile = home::env_path("USERPROFILE")) {
        std::string trimmed = trim_quotes(*profile);
        if (!trimmed.empty())
            return fs::path(trimmed) / std::string(root_default);
    }
    return fs::path(std::string(root_default));
}

Result<fs::path> join_preset_path(const fs::path& root, std::string_view relative)
{
    std::string text(relative);
    // Backslashes become slashes first, so both separators are checked: "a\..\b" becomes "a/../b"
    // and is refused at "..". A colon anywhere, as in "C:x", is refused.
    std::replace(text.begin(), text.end(), '\\', '/');
    Error refused("Preset path is not relative: " + text);
    if (text.empty() || text.front() == '/' || text.find(':') != std::string::npos)
        return refused;
    fs::path joined = root;
    size_t start = 0;
    while (true) {
        size_t end = text.find('/', start);
        std::string segment = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A trailing or doubled slash yields an empty segment, so "a/" and "a//b" are refused as
        // well.
        if (segment.empty() || segment == "." || segment == "..")
            return refused;
        joined /= segment;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return joined;
}

std::optional<std::string> picture_data_url(std::string_view bytes)
{
    const char* type = nullptr;
    // Each format is recognised only by its leading bytes; anything else answers nothing, and no
    // thumbnail is shown.
    if (bytes.size() >= 8 && bytes.starts_with("\x89PNG\r\n\x1a\n"))
        type = "image/png";
    else if (bytes.size() >= 3 && bytes.starts_with("\xFF\xD8\xFF"))
        type = "image/jpeg";
    else if (bytes.size() >= 6 && (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")))
        type = "image/gif";
    else if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
        type = "image/webp";
    if (!type)
        return std::nullopt;
    return "data:" + std::string(type) + ";base64," + text::base64_encode(bytes);
}

Result<StudyPresetInfo> study_preset_info(std::string_view id)
{
    app::PresetManifest manifest = TRY(read_preset_manifest(id));
    StudyPresetInfo info { manifest.name, manifest.notebooks, manifest.folders, std::nullopt,
        text_of(default_preset_root(manifest.root_default)) };
    // A missing or blank thumbnail name, a name absent from the tree, an empty file or an unknown
    // format all leave thumbnail_data_url empty without failing.
    std::string thumbnail = manifest.thumbnail ? std::string(text::trim_white_space(*manifest.thumbnail)) : "";
    if (!thumbnail.empty())
        if (auto bytes = preset_file(id, thumbnail); bytes && !bytes->empty())
            info.thumbnail_data_url = picture_data_url(*bytes);
    return info;
}

Result<StudyPresetResult> create_study_preset(
    const state::AppState& paths, std::string_view id, std::string_view root_text, bool create_folders)
{
    app::PresetManifest manifest = TRY(read_preset_manifest(id));
    std::string given = trim_quotes(std::string(root_text));
    // A given root wins over the manifest's default.
    fs::path root = given.empty() ? default_preset_root(manifest.root_default) : fs::path(given);
    StudyPresetResult result { text_of(root), {}, {}, {} };
    // Without create_folders, only the resolved root is reported and nothing on disk is touched.
    if (!create_folders)
        return result;

    TRY(state::ensure_app_dirs(paths));
    // An existing folder at the root is reused; a file there is refused.
    if (is_file(root))
        return is_a_file(root);
    TRY(create_folder(root));

    std::vector<fs::path> for_home;
    for (const std::string& entry : manifest.notebooks) {
        fs::path folder = TRY(join_preset_path(root, entry));
        fs::path data_file = folder / notebook::kNotebookDataName;
        // An existing data file leaves that notebook as it is: it is reported as skipped but still
        // goes to the home list and gets its icon.
        if (is_file(data_file)) {
            result.skipped.push_back(text_of(data_file));
            for_home.push_back(folder);
            continue;
        }
        if (is_file(folder))
            return is_a_file(folder);
        TRY(create_folder(folder));
        // The tree key is the entry without outer slashes plus "/.notebook_data": "Math/" gives
        // "Math/.notebook_data".
        std::string key = entry;
        key.erase(0, key.find_first_not_of('/'));
        key.erase(key.find_last_not_of('/') + 1);
        key += "/.notebook_data";
        auto bytes = preset_file(id, key);
        // A listed notebook without data in the tree fails the whole call; folders made before it
        // stay.
        if (!bytes)
            return Error("Preset is missing " + std::string(id) + "/" + key);
        app::NotebookData data = TRY(app::read_notebook_data_text(*bytes));
        drop_anchored_separators(data);
        TRY(notebook::write_notebook_data(folder, data));
        result.created_notebooks.push_back(text_of(folder));
        for_home.push_back(folder);
    }

    for (const std::string& entry : manifest.folders) {
        fs::path folder = TRY(join_preset_path(root, entry));
        if (is_file(folder))
            return is_a_file(folder);
        std::error_code error;
        // An existing folder is reported as skipped but still gets a .keep marker below.
        if (fs::is_directory(folder, error)) {
            result.skipped.push_back(text_of(folder));
        } else {
            TRY(create_folder(folder));
            result.created_folders.push_back(text_of(folder));
        }
        // An existing marker keeps its content, in new and old folders alike.
        fs::path keep = folder / ".keep";
        std::error_code ignored;
        // symlink_status makes a dangling link named .keep count as present, so nothing is written
        // through it.
        if (!fs::exists(fs::symlink_status(keep, ignored)))
            TRY(state::write_state_file(keep, "\n"));
    }

    for (const fs::path& folder : for_home) {
        // A cover icon that cannot be restored does not stop the call; its error text is recorded
        // among the skipped items.
        if (auto icon = notebook::restore_cover_icon(folder, paths.icons); !icon)
            result.skipped.push_back("folder icon for " + text_of(folder) + " (" + icon.error().text() + ")");
    }
    std::vector<std::string> home_paths;
    for (const fs::path& folder : for_home)
        home_paths.push_back(text_of(folder));
    // Created and skipped notebooks alike are added to the home list.
    TRY(home::add_to_home(paths, home_paths, false));
    return result;
}

std::string write_info_compact(const StudyPresetInfo& info)
{
    // A missing thumbnail is written as JSON null rather than an empty string.
    return "{\"name\":" + json_string(info.name) + ",\"notebooks\":" + json_strings(info.notebooks)
        + ",\"folders\":" + json_strings(info.folders)
        + ",\"thumbnail_data_url\":" + (info.thumbnail_data_url ? json_string(*info.thumbnail_data_url) : "null")
        + ",\"default_root\":" + json_string(info.default_root) + "}";
}

std::string write_result_compact(const StudyPresetResult& result)
{
    return "{\"root\":" + json_string(result.root) + ",\"created_notebooks\":" + json_strings(result.created_notebooks)
        + ",\"created_folders\":" + json_strings(result.created_folders)
        + ",\"skipped\":" + json_strings(result.skipped) + "}";
}

} // namespace tn::presets
