#pragma once

// The Home screen: home.json's arrangement of notebooks, loose notes and
// named groups (HomeState over the shared HomeItem family), the tiles the
// screen is drawn from, and the identifiers given to top-level groups.

#include "records/app/codecs.h"
#include "records/home_item.h"
#include "records/json/fields.h"
#include "records/json/value.h"
#include "records/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::app {

struct HomeState {
    uint32_t version = 1;
    std::vector<HomeItem> items;

    friend bool operator==(const HomeState&, const HomeState&) = default;
};

inline constexpr uint32_t home_version = 1;

// Version 1 and no items.
HomeState default_home();

// home.json (errors carry a position) and the argument of save_home. Items
// inside a group may name their kind by index; top-level items may not.
Result<HomeState> read_home_state(std::string_view text);
Result<HomeState> read_home_state_value(const json::Value& value);
std::string write_home_state_pretty(const HomeState& home);
std::string write_home_state_compact(const HomeState& home);

// Gives every top-level group whose id is missing or empty a new "g" id:
// lower-case hex of (nanoseconds since 1970 XOR a process-wide counter
// shifted left by 48). Nested groups are left alone. Answers how many ids
// were given, so the caller knows to write home.json back.
size_t assign_group_ids(HomeState& home);

// One tile of the Home screen; only ever written.
struct HomeTile {
    std::string kind;
    std::string path;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> cover_png_base64;
    bool missing = false;
    std::optional<std::string> group_name;
    std::optional<std::vector<HomeTile>> group_items;
    std::optional<std::string> group_id;
    std::optional<std::string> zone;
    bool collapsed = false;
    std::optional<std::string> pair;
    std::optional<std::vector<uint32_t>> gaps;
    std::optional<std::string> gemini_url;

    friend bool operator==(const HomeTile&, const HomeTile&) = default;
};

// What the tile builder asks of the disk. Answers never fail: a path that
// cannot be inspected is simply not a file or folder.
class HomeLookup {
public:
    virtual ~HomeLookup() = default;
    virtual bool is_file(const std::string& path) const = 0;
    virtual bool is_dir(const std::string& path) const = 0;
    // The file's bytes, or nothing when it cannot be read.
    virtual std::optional<std::string> read_file(const std::string& path) const = 0;
};

// The real disk.
const HomeLookup& disk_home_lookup();

// Never fails: a notebook whose data does not read still gets a tile, only
// without description, cover and AI-notebook link.
HomeTile build_home_tile(const HomeItem& item, const HomeLookup& lookup);
std::vector<HomeTile> build_home_tiles(const HomeState& home, const HomeLookup& lookup);
std::string write_home_tiles_compact(const std::vector<HomeTile>& tiles);

// The last path component ("" for none) and the file name without its
// extension, as tiles name their entries.
std::string path_last_component(std::string_view path);
std::string path_file_stem(std::string_view path);

} // namespace tn::app

namespace tn::json {

template<>
struct RecordTraits<app::HomeState> {
    static constexpr std::string_view name = "HomeState";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(required<U32>("version", &app::HomeState::version),
            required<ListOf<Tagged<HomeItem>>>("items", &app::HomeState::items));
        return table;
    }
};

template<>
struct RecordTraits<app::HomeTile> {
    static constexpr std::string_view name = "HomeTile";
    static constexpr bool array_form = false;
    static const auto& fields()
    {
        using T = app::HomeTile;
        static const auto table = std::make_tuple(required<Text>("kind", &T::kind), required<Text>("path", &T::path),
            required<Text>("name", &T::name), app::codec::nullable<Text>("description", &T::description),
            app::codec::nullable<Text>("cover_png_base64", &T::cover_png_base64),
            required<Bool>("missing", &T::missing), app::codec::nullable<Text>("group_name", &T::group_name),
            app::codec::nullable<ListOf<RecordOf<T>>>("group_items", &T::group_items),
            optional<Text>("group_id", &T::group_id), optional<Text>("zone", &T::zone),
            required<Bool>("collapsed", &T::collapsed), optional<Text>("pair", &T::pair),
            optional<ListOf<U32>>("gaps", &T::gaps), optional<Text>("gemini_url", &T::gemini_url));
        return table;
    }
};

} // namespace tn::json
