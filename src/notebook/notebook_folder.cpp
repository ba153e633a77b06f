/*
 * Reads and writes a folder's .notebook_data record, turns a stored cover into the folder's icon,
 * builds the notebook screen's listing, and compares paths for notebook detection. Record access
 * goes through read_notebook_data and write_notebook_data, so an empty format is filled in and
 * writes stay atomic. restore_cover_icon chains these steps in order: reading the record, base64
 * decoding, cover_icon_path, write_cover_ico and write_folder_icon. The path helpers share one key
 * form from path_compare_key, so path_is_within and outermost_roots compare paths case-blind and
 * accept either slash.
 */
#include "src/notebook/notebook_folder.h"

#include "records/text/base64.h"
#include "src/atomic/atomic_write.h"
#include "src/atomic/sha256.h"
#include "src/naming/note_naming.h"
#include "src/naming/text_case.h"
#include "src/note/file_times.h"
#include "src/note/note_archive.h"
#include "src/platform/folder_icon.h"

#include <cstdio>
#include <system_error>

namespace tn::notebook {

namespace fs = std::filesystem;

namespace {

// Strips the same six ASCII white-space characters from both ends; text that is empty or all white
// space gives an empty string, and the npos check catches it before end is used.
std::string trim_ascii(std::string_view text)
{
    size_t begin = text.find_first_not_of(" \t\r\n\f\v");
    if (begin == std::string_view::npos)
        return "";
    size_t end = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(begin, end - begin + 1));
}

} // namespace

// A missing or unreadable file returns the read error before any parsing, so only a parsed record
// gets the format default.
Result<app::NotebookData> read_notebook_data(const fs::path& folder)
{
    auto bytes = atomic::read_file_bytes(folder / kNotebookDataName);
    if (bytes.is_error())
        return bytes.error().whole();
    app::NotebookData data = TRY(app::read_notebook_data_text(bytes.value()));
    if (data.format.empty())
        data.format = std::string(app::notebook_format);
    return data;
}

Result<void> write_notebook_data(const fs::path& folder, const app::NotebookData& data)
{
    // The file is a dot-file, hidden on Linux already.
    return atomic::whole(atomic::write_file_atomic(
        folder / kNotebookDataName, app::write_notebook_data_pretty(data), atomic::Backup::Yes));
}

Result<void> ensure_notebook_data(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return Error("not a directory");
    // symlink_status is used so that a dangling symlink or any other entry at that name also
    // counts as present and is left untouched rather than written through.
    if (fs::exists(fs::symlink_status(folder / kNotebookDataName, error)))
        return {};
    return write_notebook_data(folder, app::new_notebook_record());
}

bool has_notebook_data(const fs::path& folder)
{
    std::error_code error;
    // Same existence test as ensure_notebook_data; a query error reads as absent.
    return fs::exists(fs::symlink_status(folder / kNotebookDataName, error));
}

Result<void> write_folder_icon(const fs::path& folder, const fs::path& icon)
{
    return platform::folder_icon()->set_folder_icon(folder, icon);
}

Result<void> write_cover_ico(const Picture& picture, const fs::path& icon)
{
    uint32_t width = 0, height = 0;
    // Scales so the larger side becomes 256, upward as well as downward: 1024 x 512 gives a factor
    // of 0.25 and 256 x 128, while 100 x 50 gives 2.56 and also 256 x 128.
    fit_size(picture.width, picture.height, 256, width, height);
    // Widened to four channels after resizing, since an opaque cover arrives with three.
    Picture fitted = to_rgba(resize_lanczos3(picture, width, height));
    std::string png = TRY(encode_png(fitted));
    return atomic::whole(atomic::write_file_atomic(icon, ico_from_png(png, width, height), atomic::Backup::No));
}

fs::path cover_icon_path(const fs::path& icons, const app::Cover& cover, std::string_view png)
{
    std::string name = app::is_cover_hash(cover.hash) ? cover.hash : atomic::sha256_prefix16(png);
    return icons / (name + ".ico");
}

Result<void> restore_cover_icon(const fs::path& folder, const fs::path& icons)
{
    app::NotebookData data = TRY(read_notebook_data(folder));
    // A record without a cover, or with an empty image or hash, leaves the folder icon as it is
    // and succeeds.
    if (!data.cover || data.cover->png_base64.empty() || data.cover->hash.empty())
        return {};
    std::error_code error;
    fs::create_directories(icons, error);
    if (error)
        return atomic::FileError::os(error.value()).whole();
    // Trimmed first, because hand-edited or synced data may wrap the base64 text in white space.
    auto png = text::base64_decode(trim_ascii(data.cover->png_base64));
    if (png.is_error())
        return Error("cover base64");
    fs::path icon = cover_icon_path(icons, *data.cover, png.value());
    // An icon file already at that name is reused as it is, so covers sharing a hash are encoded
    // once; a query error reads as absent and rebuilds the icon.
    if (!fs::exists(icon, error)) {
        auto picture = decode_picture(png.value());
        if (picture.is_error())
            return Error("decode stored cover");
        TRY(write_cover_ico(picture.value(), icon));
    }
    return write_folder_icon(folder, icon);
}

Result<app::NotebookView> read_notebook(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error) || !fs::is_regular_file(folder / kNotebookDataName, error))
        return Error("not a notebook (missing .notebook_data)");
    app::NotebookData data = TRY(read_notebook_data(folder));

    app::NotebookView view;
    fs::directory_iterator listing(folder, error);
    if (error)
        return atomic::FileError::os(error.value()).whole();
    // The increment reports through error, which is checked at the top of the next pass; any
    // failure aborts the whole listing.
    for (auto it = listing; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return atomic::FileError::os(error.value()).whole();
        const fs::path& entry = it->path();
        if (entry.extension() != ".note")
            continue;
        std::string stem = naming::lossy_text(entry.stem());
        std::string created, modified;
        // A note whose JSON cannot be read stays listed, and both of its dates come from its file
        // creation time, or from the zero timestamp when that is unavailable.
        if (auto document = note::read_note_json(entry); document.is_ok()) {
            created = note::format_timestamp_millis(document.value().meta.created);
            modified = note::format_timestamp_millis(document.value().meta.modified);
        } else {
            std::fprintf(stderr, "notebook: listing %s with its file dates: %s\n", naming::lossy_text(entry).c_str(),
                document.error().chain_text().c_str());
            note::Timestamp time = note::file_creation_time(entry).value_or(note::Timestamp {});
            created = modified = note::format_timestamp_millis(time);
        }
        // An untitled note keeps its stem but gets an empty display title and the untitled flag.
        bool untitled = !stem.empty() && naming::is_untitled_name(stem);
        view.notes.push_back(app::NoteSummary {
            naming::lossy_text(entry), stem, untitled ? std::string() : stem, created, modified, untitled });
    }
    view.path = naming::lossy_text(folder);
    fs::path name = folder.filename();
    // A folder path ending in a separator has an empty filename: "/a/Notes/" gives "", so the
    // parent path's "Notes" is used instead.
    if (name.empty())
        name = folder.parent_path().filename();
    view.name = naming::lossy_text(name);
    view.description = data.description;
    view.gemini_notebook_url = data.gemini_notebook_url;
    if (data.cover)
        view.cover_png_base64 = data.cover->png_base64;
    view.separators = data.separators.value_or(app::Separators {});
    return view;
}

std::vector<std::string> home_item_paths(const std::vector<HomeItem>& items)
{
    std::vector<std::string> paths;
    auto add_direct = [&](const HomeItem& item) {
        // Only notebooks and notes yield paths; any other kind, including a group nested inside a
        // group, adds nothing.
        if (const auto* notebook = std::get_if<HomeNotebook>(&item.kind))
            paths.push_back(notebook->path);
        else if (const auto* note = std::get_if<HomeNote>(&item.kind))
            paths.push_back(note->path);
    };
    for (const HomeItem& item : items) {
        if (const auto* group = std::get_if<HomeGroup>(&item.kind)) {
            for (const HomeItem& inner : group->items)
                add_direct(inner);
        } else {
            add_direct(item);
        }
    }
    return paths;
}

std::string path_compare_key(const fs::path& path)
{
    // Example: "C:/Notes/" becomes "c:\notes\" and loses its trailing separator to give
    // "c:\notes"; "C:\" first shrinks to "c:", then gets its separator back so that a drive root
    // still reads as a folder.
    std::string key = naming::lossy_text(path);
    for (char& c : key) {
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    if (key.size() == 2 && key[1] == ':')
        key += '\\';
    return key;
}

bool path_is_within(const fs::path& path, const fs::path& root)
{
    std::string path_key = path_compare_key(path);
    std::string root_key = path_compare_key(root);
    if (path_key == root_key)
        return true;
    // Appending the separator keeps "c:\notes" from matching "c:\notesx"; a drive root "c:\"
    // already ends in one and is left alone.
    if (root_key.empty() || root_key.back() != '\\')
        root_key += '\\';
    return path_key.starts_with(root_key);
}

// Keeps one root per nesting family and drops any root that lies inside a later, wider candidate:
// [/a/b, /a, /c] gives [/a] after the second step and [/a, /c] at the end. A repeated path lies
// within itself and is skipped, and empty paths are dropped.
std::vector<fs::path> outermost_roots(const std::vector<fs::path>& candidates)
{
    std::vector<fs::path> roots;
    for (const fs::path& candidate : candidates) {
        if (candidate.empty())
            continue;
        bool inside = false;
        for (const fs::path& root : roots)
            if (path_is_within(candidate, root))
                inside = true;
        if (inside)
            continue;
        std::erase_if(roots, [&](const fs::path& root) { return path_is_within(root, candidate); });
        roots.push_back(candidate);
    }
    return roots;
}

} // namespace tn::notebook
