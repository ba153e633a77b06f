#pragma once

// One entry of the Home screen: a notebook, a note, or a named group of
// further entries. A tagged family ("kind") of closed records, read by three
// routes: home.json's text (kind by name; errors with a position), a parsed
// value from the front end (kind by name), and buffered data for the items
// nested in a group (kind by name or by index). Written "kind" first, then
// the kind's members in declared order.

#include "records/json/buffered.h"
#include "records/json/fields.h"
#include "records/json/text_reader.h"
#include "records/json/value.h"
#include "records/json/writer.h"
#include "records/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tn {

struct HomeItem;

struct HomeNotebook {
    std::string path;

    friend bool operator==(const HomeNotebook&, const HomeNotebook&) = default;
};

struct HomeNote {
    std::string path;

    friend bool operator==(const HomeNote&, const HomeNote&) = default;
};

struct HomeGroup {
    std::string name;
    std::vector<HomeItem> items;
    std::optional<std::string> id;
    std::optional<std::string> zone;
    bool collapsed = false;
    std::optional<std::string> pair;
    // Slot numbers of the empty cells, kept as given (order and repeats).
    std::optional<std::vector<uint32_t>> gaps;

    friend bool operator==(const HomeGroup&, const HomeGroup&);
};

struct HomeItem {
    // Kinds by index: 0 "notebook", 1 "note", 2 "group".
    std::variant<HomeNotebook, HomeNote, HomeGroup> kind;

    friend bool operator==(const HomeItem&, const HomeItem&) = default;
};

// One element of home.json's "items", the reader placed before it.
Result<HomeItem> read_home_item_text(json::TextReader& reader);
// One element of the front end's "items".
Result<HomeItem> read_home_item(const json::Value& value);
// One element of a group's "items".
Result<HomeItem> read_buffered_home_item(json::Buffered& value);

void write_home_item(json::Writer& writer, const HomeItem& item);
std::string write_home_item_compact(const HomeItem& item);

} // namespace tn

namespace tn::json {

template<>
struct RecordTraits<HomeNotebook> {
    static constexpr std::string_view name = "variant HomeItem::Notebook";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(required<Text>("path", &HomeNotebook::path));
        return table;
    }
};

template<>
struct RecordTraits<HomeNote> {
    static constexpr std::string_view name = "variant HomeItem::Note";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(required<Text>("path", &HomeNote::path));
        return table;
    }
};

template<>
struct FamilyTraits<HomeItem> {
    static constexpr std::string_view name = "HomeItem";
    static constexpr std::string_view tag = "kind";
    static constexpr std::array<std::string_view, 3> kinds { "notebook", "note", "group" };
    static constexpr bool index_in_buffered_data = true;
    static auto& get(HomeItem& item) { return item.kind; }
    static const auto& get(const HomeItem& item) { return item.kind; }
};

template<>
struct RecordTraits<HomeGroup> {
    static constexpr std::string_view name = "variant HomeItem::Group";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(required<Text>("name", &HomeGroup::name),
            required<ListOf<Tagged<HomeItem>>>("items", &HomeGroup::items), optional<Text>("id", &HomeGroup::id),
            optional<Text>("zone", &HomeGroup::zone),
            defaulted<Bool>("collapsed", &HomeGroup::collapsed, false, Emit::WhenTrue),
            optional<Text>("pair", &HomeGroup::pair), optional<ListOf<U32>>("gaps", &HomeGroup::gaps));
        return table;
    }
};

} // namespace tn::json
