/*
 * Edits Home's item list and writes it back. Each command loads Home, changes it, writes it whole
 * and returns it, so a failure before the write saves nothing from that call. Placement and
 * removal share group_slots, which turns a group's item list plus its gaps list into numbered
 * places; paired groups line items up by place, so an item added to one is set beside its
 * companion in the partner, and a removed item leaves a gap so the places after it keep their
 * numbers. Folder keys come from parent_key, so grouping by folder ignores letter case.
 */
#include "src/home/home_edit.h"

#include "src/naming/note_naming.h"
#include "src/naming/text_case.h"
#include "src/notebook/notebook_folder.h"
#include "src/state/home_file.h"
#include "src/state/state_files.h"

#include <algorithm>
#include <filesystem>

namespace tn::home {

namespace fs = std::filesystem;

namespace {

const std::string* direct_path(const HomeItem& item)
{
    // Only notebooks and notes carry a path; groups give null, which keeps them out of every path
    // comparison below.
    if (const auto* notebook = std::get_if<HomeNotebook>(&item.kind))
        return &notebook->path;
    if (const auto* note = std::get_if<HomeNote>(&item.kind))
        return &note->path;
    return nullptr;
}

// The parent folder's text, or nothing for a path without one ("a.note", "/").
std::optional<std::string> parent_text(const std::string& path)
{
    fs::path p(path);
    // "/" has no relative part and "a.note" an empty parent, so neither has a folder.
    if (!p.has_relative_path())
        return std::nullopt;
    fs::path parent = p.parent_path();
    if (parent.empty())
        return std::nullopt;
    return naming::lossy_text(parent);
}

std::optional<std::string> parent_key(const std::string& path)
{
    auto parent = parent_text(path);
    if (!parent)
        return std::nullopt;
    // Lowercased, so "/Notes/a.note" and "/notes/b.note" count as the same folder.
    return naming::unicode_lower(*parent);
}

HomeGroup* as_group(HomeItem& item)
{
    return std::get_if<HomeGroup>(&item.kind);
}

// The paired partner of `group` among the top-level items: it names the
// group's id as its pair and the group names it; both carry gaps lists.
HomeGroup* find_partner(std::vector<HomeItem>& items, const HomeGroup& group)
{
    // Only a group with an id, a pair and a gaps list can have a partner, and the partner must
    // name this group back.
    if (!group.id || !group.pair || !group.gaps)
        return nullptr;
    for (HomeItem& item : items) {
        HomeGroup* other = as_group(item);
        if (other && other != &group && other->id && other->pair && other->gaps && *other->id == *group.pair
            && *other->pair == *group.id)
            return other;
    }
    return nullptr;
}

// Puts `item` into place `target` of a paired group, the other items
// keeping their places; every empty place becomes a gap.
void put_in_place(HomeGroup& group, HomeItem item, size_t target)
{
    // Example: items A and B with gaps [1] give places A, empty, B; a target of 1 fills the gap
    // and leaves no gaps, while a target of 4 gives A, empty, B, empty, X with gaps [1, 3].
    auto slots = group_slots(group.items.size(), *group.gaps);
    std::vector<std::optional<HomeItem>> placed;
    for (const auto& slot : slots)
        placed.push_back(slot ? std::optional<HomeItem>(group.items[*slot]) : std::nullopt);
    if (placed.size() <= target)
        placed.resize(target + 1);
    placed[target] = std::move(item);
    group.items.clear();
    group.gaps->clear();
    for (size_t place = 0; place < placed.size(); ++place) {
        if (placed[place])
            group.items.push_back(std::move(*placed[place]));
        else
            group.gaps->push_back(static_cast<uint32_t>(place));
    }
}

bool is_directory(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool holds_notebook_data(const std::string& path)
{
    std::error_code error;
    return is_directory(path) && fs::is_regular_file(fs::path(path) / notebook::kNotebookDataName, error);
}

} // namespace

std::vector<std::optional<size_t>> group_slots(size_t item_count, const std::vector<uint32_t>& gaps)
{
    std::vector<std::optional<size_t>> slots;
    size_t next = 0;
    // Example: 2 items with gaps [0, 2] give empty, 0, empty, 1. Gap numbers past the last item
    // produce no place.
    for (uint32_t place = 0; next < item_count; ++place) {
        if (std::find(gaps.begin(), gaps.end(), place) != gaps.end())
            slots.emplace_back(std::nullopt);
        else
            slots.emplace_back(next++);
    }
    return slots;
}

void place_in_home_group(std::vector<HomeItem>& items, HomeItem item)
{
    const std::string* path = direct_path(item);
    std::optional<std::string> key = path ? parent_key(*path) : std::nullopt;
    // Groups and paths without a parent folder go to the end of the top level.
    if (!key) {
        items.push_back(std::move(item));
        return;
    }

    // The group holding most items from the same folder (the first of equals).
    HomeGroup* chosen = nullptr;
    size_t best = 0;
    for (HomeItem& top : items) {
        HomeGroup* group = as_group(top);
        // Collapsed groups never receive new items, and only top-level groups are searched.
        if (!group || group->collapsed)
            continue;
        size_t count = std::count_if(group->items.begin(), group->items.end(), [&](const HomeItem& inner) {
            const std::string* inner_path = direct_path(inner);
            return inner_path && parent_key(*inner_path) == key;
        });
        // Strictly greater, so a group with no item from this folder is never chosen and the first
        // of equal groups wins.
        if (count > best) {
            best = count;
            chosen = group;
        }
    }
    if (!chosen) {
        items.push_back(std::move(item));
        return;
    }

    HomeGroup* partner = find_partner(items, *chosen);
    if (!partner) {
        chosen->items.push_back(std::move(item));
        return;
    }

    // find_partner only returns when both groups have gaps lists, so both dereferences hold.
    auto own = group_slots(chosen->items.size(), *chosen->gaps);
    auto other = group_slots(partner->items.size(), *partner->gaps);
    std::string base = naming::companion_base_of_file(*path);
    std::optional<size_t> target;
    // The first place where the partner holds an item with the same companion base and this group
    // is empty; failing that, the item goes after the last place of either group.
    for (size_t place = 0; place < other.size() && !target; ++place) {
        if (!other[place] || (place < own.size() && own[place]))
            continue;
        const std::string* companion = direct_path(partner->items[*other[place]]);
        if (companion && naming::companion_base_of_file(*companion) == base)
            target = place;
    }
    put_in_place(*chosen, std::move(item), target.value_or(std::max(own.size(), other.size())));
}

void remove_path(app::HomeState& home, const std::string& path)
{
    // Every top-level match is removed, but below only the first match in each group.
    std::erase_if(home.items, [&](const HomeItem& item) {
        const std::string* item_path = direct_path(item);
        return item_path && *item_path == path;
    });
    for (HomeItem& top : home.items) {
        HomeGroup* group = as_group(top);
        if (!group)
            continue;
        auto found = std::find_if(group->items.begin(), group->items.end(), [&](const HomeItem& inner) {
            const std::string* inner_path = direct_path(inner);
            return inner_path && *inner_path == path;
        });
        if (found == group->items.end())
            continue;
        size_t position = static_cast<size_t>(found - group->items.begin());
        if (group->gaps) {
            // The place is worked out before the erase, while the slots still match the item
            // count; sorting keeps the gaps in ascending order.
            auto slots = group_slots(group->items.size(), *group->gaps);
            auto place = std::find(slots.begin(), slots.end(), std::optional<size_t>(position));
            group->gaps->push_back(static_cast<uint32_t>(place - slots.begin()));
            std::sort(group->gaps->begin(), group->gaps->end());
        }
        group->items.erase(found);
    }

    std::vector<std::string> emptied;
    for (HomeItem& top : home.items) {
        HomeGroup* group = as_group(top);
        if (group && group->items.empty() && group->id)
            emptied.push_back(*group->id);
    }
    // Groups emptied here are removed with or without an id; only those with one can have been
    // named as a pair.
    std::erase_if(home.items, [](HomeItem& item) {
        HomeGroup* group = as_group(item);
        return group && group->items.empty();
    });
    for (HomeItem& top : home.items) {
        HomeGroup* group = as_group(top);
        if (group && group->pair && std::find(emptied.begin(), emptied.end(), *group->pair) != emptied.end())
            group->pair.reset();
    }
}

Result<app::HomeState> add_to_home(
    const state::AppState& paths, const std::vector<std::string>& add, bool make_notebook)
{
    app::HomeState home = TRY(state::load_home(paths));
    const std::vector<std::string> on_home = notebook::home_item_paths(home.items);
    for (const std::string& path : add) {
        // Paths already on Home are skipped by exact comparison.
        if (std::find(on_home.begin(), on_home.end(), path) != on_home.end())
            continue;
        if (is_directory(path)) {
            // A plain folder becomes a notebook whatever the flag says; the
            // flag only spares a folder that already is one.
            if (make_notebook || !holds_notebook_data(path))
                TRY(notebook::ensure_notebook_data(path));
            // A folder that still holds no notebook data is left off Home without an error.
            if (holds_notebook_data(path))
                place_in_home_group(home.items, HomeItem { HomeNotebook { path } });
            continue;
        }
        // The extension match is case-sensitive; any other file is skipped silently.
        if (fs::path(path).extension() == ".note")
            place_in_home_group(home.items, HomeItem { HomeNote { path } });
    }
    TRY(state::write_home_state(paths.home, home));
    return home;
}

Result<app::HomeState> remove_from_home(const state::AppState& paths, const std::string& path)
{
    app::HomeState home = TRY(state::load_home(paths));
    remove_path(home, path);
    TRY(state::write_home_state(paths.home, home));
    return home;
}

Result<app::HomeState> apply_detect(
    const state::AppState& paths, const std::vector<app::DetectedItem>& add, const std::vector<std::string>& ignore)
{
    app::HomeState home = TRY(state::load_home(paths));
    app::Ignored ignored = state::load_ignored(paths);
    for (const app::DetectedItem& item : add) {
        // Adding a path takes it off the ignored list. Detected items go to the end of the top
        // level rather than into groups, and are not checked against Home.
        std::erase(ignored.paths, item.path);
        if (item.kind == "notebook")
            home.items.push_back(HomeItem { HomeNotebook { item.path } });
        else
            home.items.push_back(HomeItem { HomeNote { item.path } });
    }
    for (const std::string& path : ignore) {
        if (std::find(ignored.paths.begin(), ignored.paths.end(), path) == ignored.paths.end())
            ignored.paths.push_back(path);
    }
    // The ignored list is written first, so a failed Home write still leaves it changed.
    TRY(state::write_ignored(paths, ignored));
    TRY(state::write_home_state(paths.home, home));
    return home;
}

} // namespace tn::home
