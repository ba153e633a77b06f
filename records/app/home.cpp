/*
 * Reads and writes home.json through the shared record codec, gives top-level groups fresh ids,
 * and turns the saved arrangement into the tiles the Home screen is drawn from. Tile building
 * recurses: build_home_tile picks a builder by the item's kind, and a group tile builds a tile for
 * each of its members by calling back into it. Every disk question goes through a HomeLookup, so a
 * lookup other than the real disk can be passed in. A notebook tile reads the folder's
 * .notebook_data through that lookup and falls back to a bare tile when any step fails.
 */
#include "records/app/home.h"

#include "records/app/notebook_data.h"
#include "records/json/record_io.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tn::app {

using HomeCodec = json::RecordOf<HomeState>;

HomeState default_home()
{
    return HomeState {};
}

Result<HomeState> read_home_state(std::string_view text)
{
    return json::decode_text<HomeCodec>(text);
}

Result<HomeState> read_home_state_value(const json::Value& value)
{
    return json::decode_value<HomeCodec>(value);
}

std::string write_home_state_pretty(const HomeState& home)
{
    return json::encode<HomeCodec>(home, json::Writer::Style::Pretty);
}

std::string write_home_state_compact(const HomeState& home)
{
    return json::encode<HomeCodec>(home, json::Writer::Style::Compact);
}

namespace {

// Shared by every call in the process; fetch_add gives each call its own value even when two calls
// read the same nanosecond.
std::atomic<uint64_t> g_group_id_counter { 0 };

uint64_t nanoseconds_since_epoch()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    // A clock set before 1970 gives a negative count, which is taken as 0 rather than converted to
    // a huge unsigned value.
    return count > 0 ? static_cast<uint64_t>(count) : 0;
}

std::string new_group_id()
{
    // Shifted left by 48, the counter only touches the top 16 bits; for example, counter 1 XORs
    // 0x0001000000000000 into the time.
    uint64_t number = nanoseconds_since_epoch() ^ (g_group_id_counter.fetch_add(1) << 48);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // The do/while yields one digit even for 0, giving "g0"; digits are prepended, most
    // significant first and without leading zeros, so 0x1a2 gives "g1a2".
    do {
        hex.insert(hex.begin(), digits[number & 0xf]);
        number >>= 4;
    } while (number != 0);
    return "g" + hex;
}

} // namespace

size_t assign_group_ids(HomeState& home)
{
    size_t given = 0;
    for (auto& item : home.items) {
        auto* group = std::get_if<HomeGroup>(&item.kind);
        // Skips anything that is not a group, and groups whose id is present and non-empty; only
        // the top-level list is walked.
        if (!group || (group->id && !group->id->empty()))
            continue;
        group->id = new_group_id();
        ++given;
    }
    return given;
}

std::string path_last_component(std::string_view path)
{
    // Separators at the end and "." components do not count; ".." and the
    // root are not names.
    std::string_view last;
    size_t start = 0;
    // The `<=` lets the loop visit the part after the last separator. For example, "a/b/" gives
    // the parts "a", "b" and "", so the result is "b"; "/" and "" give only empty parts, so the
    // result is "".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            last = part;
        start = end + 1;
    }
    // Only a final ".." is refused: "x/../y" gives "y".
    if (last == "..")
        return {};
    return std::string(last);
}

std::string path_file_stem(std::string_view path)
{
    std::string name = path_last_component(path);
    size_t dot = name.rfind('.');
    // A name whose only dot is its first character, such as ".hidden", stays whole; otherwise the
    // last dot splits it, so "a.b.c" gives "a.b".
    if (dot == std::string::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

namespace {

class DiskHomeLookup final : public HomeLookup {
public:
    bool is_file(const std::string& path) const override
    {
        // The error_code overloads report failure as false instead of throwing, which keeps the
        // promise that lookups never fail.
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    }
    bool is_dir(const std::string& path) const override
    {
        std::error_code error;
        return std::filesystem::is_directory(path, error);
    }
    std::optional<std::string> read_file(const std::string& path) const override
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Any read error yields nothing; an empty file yields an empty string.
        if (in.bad())
            return std::nullopt;
        return bytes.str();
    }
};

std::string join_path(const std::string& folder, std::string_view name)
{
    // Avoids a doubled separator: both "/n/" and "/n" joined with "x" give "/n/x".
    if (!folder.empty() && folder.back() == '/')
        return folder + std::string(name);
    return folder + "/" + std::string(name);
}

HomeTile notebook_tile(const HomeNotebook& notebook, const HomeLookup& lookup)
{
    HomeTile tile;
    tile.kind = "notebook";
    tile.path = notebook.path;
    tile.name = path_last_component(notebook.path);
    std::string data_path = join_path(notebook.path, ".notebook_data");
    // A folder without its data file is not treated as a notebook, and the tile is marked missing.
    bool has_data = lookup.is_dir(notebook.path) && lookup.is_file(data_path);
    tile.missing = !has_data;
    // Only an absent folder or data file sets missing; an unreadable or unparsable data file
    // returns a tile with missing false, holding just kind, path and name.
    if (!has_data)
        return tile;
    auto bytes = lookup.read_file(data_path);
    if (!bytes)
        return tile;
    auto data = read_notebook_data_text(*bytes);
    if (data.is_error())
        return tile;
    tile.description = data->description;
    if (data->cover)
        tile.cover_png_base64 = data->cover->png_base64;
    tile.gemini_url = data->gemini_notebook_url;
    return tile;
}

HomeTile note_tile(const HomeNote& note, const HomeLookup& lookup)
{
    HomeTile tile;
    tile.kind = "note";
    tile.path = note.path;
    // The note is named by its file stem, and its full path doubles as the description.
    tile.name = path_file_stem(note.path);
    tile.description = note.path;
    tile.missing = !lookup.is_file(note.path);
    return tile;
}

HomeTile group_tile(const HomeGroup& group, const HomeLookup& lookup)
{
    HomeTile tile;
    tile.kind = "group";
    // "group:" followed by the id, or by the name when there is no id; an id that is present but
    // empty gives just "group:".
    tile.path = "group:" + (group.id ? *group.id : group.name);
    tile.name = group.name;
    tile.group_name = group.name;
    std::vector<HomeTile> members;
    members.reserve(group.items.size());
    // Recurses through build_home_tile, so groups nested to any depth become nested tile lists.
    for (const auto& item : group.items)
        members.push_back(build_home_tile(item, lookup));
    tile.group_items = std::move(members);
    tile.group_id = group.id;
    tile.zone = group.zone;
    tile.collapsed = group.collapsed;
    tile.pair = group.pair;
    tile.gaps = group.gaps;
    return tile;
}

} // namespace

const HomeLookup& disk_home_lookup()
{
    // A function-local static, constructed once on first use; C++11 makes that initialisation
    // thread-safe.
    static const DiskHomeLookup lookup;
    return lookup;
}

HomeTile build_home_tile(const HomeItem& item, const HomeLookup& lookup)
{
    return std::visit(
        [&](const auto& kind) -> HomeTile {
            using K = std::decay_t<decltype(kind)>;
            // Any alternative that is neither a notebook nor a note falls to group_tile; a kind it
            // cannot take fails to compile.
            if constexpr (std::is_same_v<K, HomeNotebook>)
                return notebook_tile(kind, lookup);
            else if constexpr (std::is_same_v<K, HomeNote>)
                return note_tile(kind, lookup);
            else
                return group_tile(kind, lookup);
        },
        item.kind);
}

std::vector<HomeTile> build_home_tiles(const HomeState& home, const HomeLookup& lookup)
{
    std::vector<HomeTile> tiles;
    // One tile per item, kept in the order of home.items.
    tiles.reserve(home.items.size());
    for (const auto& item : home.items)
        tiles.push_back(build_home_tile(item, lookup));
    return tiles;
}

std::string write_home_tiles_compact(const std::vector<HomeTile>& tiles)
{
    return json::encode<json::ListOf<json::RecordOf<HomeTile>>>(tiles, json::Writer::Style::Compact);
}

} // namespace tn::app
