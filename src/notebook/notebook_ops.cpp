/*
 * Carries out note and notebook commands by combining naming helpers, note file writes, notebook
 * records, git sync hooks and the Home list. Creation writes the note or folder first and updates
 * Home afterwards, so a later failure leaves the file in place. Renames go through
 * rename_no_replace, then patch the notebook's separators, then inform git sync and Home through
 * rename_and_report. Notebook settings are read-modify-write cycles on .notebook_data, and Home is
 * reloaded from its file before each change rather than held between calls.
 */
#include "src/notebook/notebook_ops.h"

#include "records/text/base64.h"
#include "src/atomic/atomic_write.h"
#include "src/atomic/sha256.h"
#include "src/naming/note_naming.h"
#include "src/naming/text_case.h"
#include "src/note/file_times.h"
#include "src/note/git_sync_hooks.h"
#include "src/note/note_archive.h"
#include "src/notebook/notebook_folder.h"
#include "src/notebook/picture.h"
#include "src/platform/trash.h"
#include "src/state/folders.h"
#include "src/state/home_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>

namespace tn::notebook {

namespace fs = std::filesystem;

namespace {

// Wraps an errno-style number as a whole file error; also used for std::error_code values.
Error os_error(int number)
{
    return atomic::FileError::os(number).whole();
}

// A path without a stem gives an empty string, which callers treat like an untitled stem.
std::string stem_text(const fs::path& path)
{
    return path.has_stem() ? naming::lossy_text(path.stem()) : std::string();
}

// written is assigned only after a successful write, so on failure it keeps the caller's default.
Result<void> write_new_note(const fs::path& path, note::NoteDocument& written)
{
    note::NoteBundle bundle { note::new_note_document().document, {} };
    auto result = note::write_note_file(path, bundle);
    if (result.is_error())
        return result.error().outermost();
    written = std::move(bundle.document);
    return {};
}

// Every separator list of every sort order is patched, so the separator that followed the old stem
// stays after the note whichever order is shown.
void rename_separators(app::Separators& separators, std::string_view old_stem, const std::string& new_stem)
{
    for (auto* list : { &separators.name, &separators.name_desc, &separators.created, &separators.created_desc })
        for (app::SeparatorEntry& entry : *list)
            if (entry.after == old_stem)
                entry.after = new_stem;
}

void follow_rename_in_home(const state::AppState& paths, const std::string& old_path, const std::string& new_path)
{
    // A load failure, or no matching path, leaves Home untouched; the write's own error is
    // discarded.
    auto home = state::load_home(paths);
    if (home.is_error())
        return;
    if (replace_home_path(home.value().items, old_path, new_path))
        (void)state::write_home_state(paths.home, home.value());
}

Result<std::string> rename_and_report(const state::AppState& paths, const std::string& path, std::string_view title)
{
    // A rename error stops everything; git sync hears about the call even when the name did not
    // change, while Home is only touched when the path moved.
    std::string renamed = TRY(rename_note_file(path, title));
    note::git_sync_note_renamed(path, renamed);
    if (renamed != path)
        follow_rename_in_home(paths, path, renamed);
    return renamed;
}

} // namespace

Result<void> rename_no_replace(const fs::path& from, const fs::path& to)
{
    // Plain rename(2) silently replaces an empty folder or a file that
    // appeared after the free-name search; a note must never be overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return os_error(errno);
    return {};
}

Result<app::NoteSummary> create_note(const fs::path& notebook)
{
    // Making sure the record exists turns a plain folder into a notebook before its first note,
    // and fails early for a missing folder.
    TRY(ensure_notebook_data(notebook));
    fs::path path = naming::untitled_name(notebook);
    note::NoteDocument document;
    TRY(write_new_note(path, document));
    std::string text = naming::lossy_text(path);
    note::git_sync_note_written(text);
    // The summary has an empty title and the untitled flag, matching what read_notebook reports
    // for an untitled stem.
    return app::NoteSummary { text, stem_text(path), "", note::format_timestamp_millis(document.meta.created),
        note::format_timestamp_millis(document.meta.modified), true };
}

Result<std::string> create_blank_note(const state::AppState& paths)
{
    fs::path folder = state::default_notes_dir();
    std::error_code error;
    // create_directories also succeeds when the folder already exists, so only a real failure
    // stops here.
    fs::create_directories(folder, error);
    if (error)
        return os_error(error.value());
    fs::path path = naming::untitled_name(folder);
    note::NoteDocument document;
    TRY(write_new_note(path, document));
    std::string text = naming::lossy_text(path);
    app::HomeState home = TRY(state::load_home(paths));
    std::vector<std::string> listed = home_item_paths(home.items);
    // The note is added as a top-level Home item only when no top-level item or group member
    // already names it, so Home lists it once.
    if (std::find(listed.begin(), listed.end(), text) == listed.end()) {
        home.items.push_back(HomeItem { HomeNote { text } });
        TRY(state::write_home_state(paths.home, home));
    }
    return text;
}

Result<std::string> create_notebook(const state::AppState& paths, const fs::path& parent, std::string_view name)
{
    // The name is cleaned into a file name first; an existing folder of that name is reused, and
    // ensure_notebook_data keeps any record already in it.
    fs::path folder = parent / naming::clean_file_name(name);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return os_error(error.value());
    TRY(ensure_notebook_data(folder));
    std::string text = naming::lossy_text(folder);
    app::HomeState home = TRY(state::load_home(paths));
    home.items.push_back(HomeItem { HomeNotebook { text } });
    TRY(state::write_home_state(paths.home, home));
    return text;
}

Result<std::string> rename_note_file(const fs::path& path, std::string_view title)
{
    fs::path folder = path.parent_path();
    // A bare file name has an empty parent and is refused before anything is renamed.
    if (folder.empty() || folder == path)
        return Error("no parent");
    std::string new_stem = naming::clean_file_name(title);
    std::string old_stem = stem_text(path);
    // Example: retitling "Plan.note" to "Plan" keeps the path and does nothing; retitling it to
    // "Ideas" asks unique_file_name for a free name in the same folder.
    fs::path target = new_stem == old_stem ? path : naming::unique_file_name(folder, new_stem);
    if (target != path) {
        // The rename comes first; if it fails, nothing on disk has changed.
        TRY(rename_no_replace(path, target));
        std::error_code error;
        // Separators are only patched in a folder that is a notebook; a failure to read or write
        // the data after the rename is ignored, so the rename still stands.
        if (fs::is_directory(folder, error) && fs::is_regular_file(folder / kNotebookDataName, error)) {
            if (auto data = read_notebook_data(folder); data.is_ok()) {
                if (data.value().separators)
                    rename_separators(*data.value().separators, old_stem, stem_text(target));
                (void)write_notebook_data(folder, data.value());
            }
        }
    }
    return naming::lossy_text(target);
}

Result<std::string> rename_note(const state::AppState& paths, const std::string& path, std::string_view new_title)
{
    return rename_and_report(paths, path, new_title);
}

Result<std::string> add_today_title(
    const state::AppState& paths, const std::string& path, const std::optional<std::string>& format)
{
    std::string stem = stem_text(path);
    // An empty or untitled stem leaves the suffix empty, so the date becomes the whole title;
    // otherwise the old stem follows the date.
    std::string suffix = (stem.empty() || naming::is_untitled_name(stem)) ? std::string() : stem;
    return rename_and_report(paths, path, naming::today_title(suffix, format));
}

Result<void> delete_note(const std::string& path)
{
    std::error_code error;
    // The trash gets the absolute path when one can be formed; git sync is still told the path as
    // given.
    fs::path absolute = fs::absolute(path, error);
    TRY(platform::trash()->move_to_trash(error ? fs::path(path) : absolute));
    note::git_sync_note_deleted(path);
    return {};
}

Result<void> save_separators(const fs::path& folder, const app::Separators& separators)
{
    // Fails without writing when the record cannot be read; only the separators field is replaced.
    app::NotebookData data = TRY(read_notebook_data(folder));
    data.separators = separators;
    return write_notebook_data(folder, data);
}

Result<void> set_notebook_meta(const state::AppState& paths, const std::string& path,
    const std::optional<std::string>& name, const std::optional<std::string>& description)
{
    // folder follows the rename, so the description lands in the renamed folder.
    fs::path folder = path;
    if (name) {
        std::string cleaned = naming::clean_file_name(*name);
        fs::path parent = folder.parent_path();
        if (parent.empty() || parent == folder)
            return Error("no parent");
        fs::path target = parent / cleaned;
        // Renaming to the same cleaned name skips both the rename and the Home update.
        if (target != folder) {
            TRY(rename_no_replace(folder, target));
            app::HomeState home = TRY(state::load_home(paths));
            // The Home entry is matched by the path string as passed in; the state is written
            // whether or not anything matched.
            replace_home_path(home.items, path, naming::lossy_text(target));
            TRY(state::write_home_state(paths.home, home));
            folder = target;
        }
    }
    // After a successful rename, a failure here returns an error with the folder already renamed
    // and Home already updated.
    if (description) {
        app::NotebookData data = TRY(read_notebook_data(folder));
        data.description = *description;
        TRY(write_notebook_data(folder, data));
    }
    return {};
}

Result<void> set_notebook_cover(const state::AppState& paths, const fs::path& folder, std::string_view image_b64)
{
    std::string bytes = TRY(text::base64_decode(image_b64));
    Picture picture = TRY(decode_picture(bytes));
    uint32_t width = 0, height = 0;
    // Example: a 2000 x 1000 image fits 512 x 256 here by area averaging; write_cover_ico later
    // fits the same thumbnail to 256 x 128 with Lanczos-3.
    fit_size(picture.width, picture.height, 512, width, height);
    Picture thumbnail = resize_area_average(picture, width, height);
    std::string png = TRY(encode_png(thumbnail));
    // The hash is stored beside the base64 image and, through cover_icon_path, names the icon
    // file.
    app::Cover cover { text::base64_encode(png), atomic::sha256_prefix16(png) };

    // A missing record starts fresh; a damaged one is moved aside first so
    // that nothing of it is lost; one that exists but cannot be read stops
    // the command before anything is written.
    app::NotebookData data;
    data.format = std::string(app::notebook_format);
    data.version = app::notebook_data_version;
    fs::path data_file = folder / kNotebookDataName;
    std::error_code error;
    if (fs::exists(fs::symlink_status(data_file, error))) {
        // A record that parses replaces the defaults; one whose bytes can be read but not parsed
        // is moved aside, and the fresh record, holding only the new cover, takes its place.
        auto read = read_notebook_data(folder);
        if (read.is_ok()) {
            data = read.release_value();
        } else {
            auto readable = atomic::read_file_bytes(data_file);
            if (readable.is_error())
                return readable.error().whole();
            state::move_aside_corrupt(data_file);
        }
    }

    // The icon is written before the record, so the record gets the new cover only once its icon
    // file has been written.
    fs::create_directories(paths.icons, error);
    if (error)
        return os_error(error.value());
    fs::path icon = cover_icon_path(paths.icons, cover, png);
    TRY(write_cover_ico(thumbnail, icon));
    data.cover = cover;
    TRY(write_notebook_data(folder, data));
    return write_folder_icon(folder, icon);
}

bool replace_home_path(std::vector<HomeItem>& items, std::string_view old_path, std::string_view new_path)
{
    bool changed = false;
    for (HomeItem& item : items) {
        if (auto* notebook = std::get_if<HomeNotebook>(&item.kind)) {
            if (notebook->path == old_path) {
                notebook->path = std::string(new_path);
                changed = true;
            }
        } else if (auto* note_item = std::get_if<HomeNote>(&item.kind)) {
            if (note_item->path == old_path) {
                note_item->path = std::string(new_path);
                changed = true;
            }
        } else if (auto* group = std::get_if<HomeGroup>(&item.kind)) {
            // The recursive call comes first in the ||, so it runs even when changed is already
            // true; groups nested at any depth are searched.
            changed = replace_home_path(group->items, old_path, new_path) || changed;
        }
    }
    return changed;
}

app::RecentNote file_entry(const fs::path& path, fs::file_time_type modified)
{
    note::Timestamp time = note::to_timestamp(modified);
    // Times before the epoch read as 0; otherwise, for example, 10 s and 250'000'000 ns give 10250
    // ms.
    int64_t millis = time.seconds < 0 ? 0 : time.seconds * 1000 + time.nanos / 1'000'000;
    return app::RecentNote { naming::lossy_text(path), stem_text(path), millis };
}

std::vector<app::RecentNote> list_note_entries(const fs::path& path, size_t limit)
{
    std::error_code error;
    // A file path returns just that entry, or nothing when its time cannot be read; its extension
    // is not checked.
    if (fs::is_regular_file(path, error)) {
        auto time = fs::last_write_time(path, error);
        if (error)
            return {};
        return { file_entry(path, time) };
    }
    std::vector<app::RecentNote> entries;
    fs::directory_iterator listing(path, error);
    if (error)
        return {};
    // An iteration error keeps what was collected so far instead of failing; a note whose time
    // cannot be read is left out.
    for (auto it = listing; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (it->path().extension() != ".note")
            continue;
        std::error_code time_error;
        auto time = it->last_write_time(time_error);
        if (!time_error)
            entries.push_back(file_entry(it->path(), time));
    }
    // The stable sort keeps directory order among notes with equal times; a limit of 0 returns
    // none.
    std::stable_sort(entries.begin(), entries.end(),
        [](const app::RecentNote& a, const app::RecentNote& b) { return a.modified > b.modified; });
    if (entries.size() > limit)
        entries.resize(limit);
    return entries;
}

} // namespace tn::notebook
