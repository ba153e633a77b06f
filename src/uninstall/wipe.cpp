/*
 * Deletes owned data on uninstall without ever following links. remove_owned checks one path's own
 * status: it either deletes an owned file or descends through remove_owned_inside. That walk
 * deletes owned files at any depth, then the folders those deletions emptied. load_home_items
 * reads home.json into items, remove_items walks them and their groups, and wipe runs the items,
 * the notes folder and a remove_all of the application folder in turn, ignoring every error.
 */
#include "src/uninstall/wipe.h"

#include "records/json/reader.h"
#include "records/text/ascii.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace tn::uninstall {

namespace {

namespace fs = std::filesystem;

// Deeper trees than this are left alone rather than risk the stack.
constexpr int kMaxDepth = 256;

bool remove_owned_inside(const fs::path& folder, int depth)
{
    if (depth > kMaxDepth)
        return false;
    bool removed_any = false;
    std::error_code error;
    std::vector<fs::path> entries;
    // Entries are collected first and deleted afterwards, so removals do not disturb the
    // iteration. A read error ends the listing with whatever was gathered so far.
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        entries.push_back(it->path());

    for (const fs::path& entry : entries) {
        std::error_code status_error;
        // symlink_status looks at the entry itself, so a link to a folder or a file is skipped
        // rather than followed.
        fs::file_status status = fs::symlink_status(entry, status_error);
        if (status_error || fs::is_symlink(status))
            continue;
        if (fs::is_directory(status)) {
            // A subfolder is removed only when something was deleted inside it and it is now
            // empty, so a folder that was already empty stays.
            if (remove_owned_inside(entry, depth + 1)) {
                removed_any = true;
                std::error_code ignored;
                if (fs::is_empty(entry, ignored))
                    fs::remove(entry, ignored);
            }
        } else if (fs::is_regular_file(status) && is_owned_file_name(entry.filename().string())) {
            std::error_code remove_error;
            removed_any = fs::remove(entry, remove_error) || removed_any;
        }
    }
    return removed_any;
}

void remove_items(const std::vector<HomeItem>& items)
{
    for (const HomeItem& item : items) {
        if (const auto* group = std::get_if<HomeGroup>(&item.kind))
            remove_items(group->items);
        else if (const auto* notebook = std::get_if<HomeNotebook>(&item.kind))
            remove_owned(notebook->path);
        else if (const auto* note = std::get_if<HomeNote>(&item.kind))
            remove_owned(note->path);
    }
}

} // namespace

bool is_owned_file_name(const std::string& name)
{
    if (name == ".notebook_data")
        return true;
    size_t dot = name.rfind('.');
    // A leading dot alone does not count, so ".note" is not owned while "a.NOTE" is;
    // ".notebook_data" is the one dot-name accepted.
    return dot != std::string::npos && dot != 0 && text::ascii_iequals(std::string_view(name).substr(dot + 1), "note");
}

bool remove_owned(const fs::path& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    if (error || fs::is_symlink(status))
        return false;
    if (fs::is_regular_file(status)) {
        if (!is_owned_file_name(path.filename().string()))
            return false;
        return fs::remove(path, error);
    }
    if (!fs::is_directory(status))
        return false;
    bool removed = remove_owned_inside(path, 0);
    // The top folder likewise goes only when the walk deleted something and left it empty.
    if (removed && fs::is_empty(path, error))
        fs::remove(path, error);
    return removed;
}

std::vector<HomeItem> load_home_items(const fs::path& home_file)
{
    std::ifstream in(home_file, std::ios::binary);
    if (!in)
        return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto value = json::parse(text);
    if (!value)
        return {};
    const json::Value* items = value->find("items");
    if (!items || !items->is_array())
        return {};
    std::vector<HomeItem> read;
    for (const json::Value& element : items->as_array()) {
        // One unreadable item does not keep the others from being wiped.
        if (auto item = read_home_item(element))
            read.push_back(item.release_value());
    }
    return read;
}

void wipe(const WipeTargets& targets)
{
    remove_items(targets.home_items);
    if (targets.notes_folder)
        remove_owned(*targets.notes_folder);
    if (!targets.app_folder.empty()) {
        std::error_code ignored;
        // remove_all deletes links themselves and never what they point to.
        fs::remove_all(targets.app_folder, ignored);
    }
}

} // namespace tn::uninstall
