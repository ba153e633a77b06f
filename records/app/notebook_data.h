#pragma once

// What a .notebook_data file holds: the notebook's description, cover,
// separator lines (one list per sort order), sort order, and the Moodle
// course and AI notebook linked to it. The file marks a folder as a notebook
// and travels with it, so a reader must accept whatever another copy of the
// program (or a sync partner) wrote, and the writer normalises the tag and
// version.

#include "records/app/codecs.h"
#include "records/json/value.h"
#include "records/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::app {

inline constexpr std::string_view notebook_format = "tessarine-notebook";
inline constexpr uint32_t notebook_data_version = 1;

struct Cover {
    // The PNG in standard Base64.
    std::string png_base64;
    // Names the folder icon file. Synced in from elsewhere, so it must pass
    // is_cover_hash before it is used in a file name.
    std::string hash;

    friend bool operator==(const Cover&, const Cover&) = default;
};

struct SeparatorEntry {
    // Title of the note the separator follows; empty places it at the top.
    std::string after;
    std::string id;
    std::string title;

    friend bool operator==(const SeparatorEntry&, const SeparatorEntry&) = default;
};

// One list per sort order of the note list.
struct Separators {
    std::vector<SeparatorEntry> name;
    std::vector<SeparatorEntry> name_desc;
    std::vector<SeparatorEntry> created;
    std::vector<SeparatorEntry> created_desc;

    friend bool operator==(const Separators&, const Separators&) = default;
};

struct GeminiView {
    std::optional<std::string> tab;
    std::optional<std::string> source;

    friend bool operator==(const GeminiView&, const GeminiView&) = default;
};

struct NotebookData {
    std::string format;
    uint32_t version = 0;
    std::optional<std::string> description;
    std::optional<Cover> cover;
    std::optional<Separators> separators;
    std::optional<std::string> sort;
    std::optional<int64_t> moodle_course_id;
    std::optional<std::string> gemini_notebook_url;
    std::optional<GeminiView> gemini_view;

    friend bool operator==(const NotebookData&, const NotebookData&) = default;
};

// The tag, version 1 and four empty separator lists.
NotebookData new_notebook_record();

// The bytes of a .notebook_data file; only white space may follow the value.
Result<NotebookData> read_notebook_data_text(std::string_view text);
// The file form: pretty, no final line break, the tag written whatever the
// record holds and a version of 0 written as 1.
std::string write_notebook_data_pretty(const NotebookData& data);

// The argument of save_separators: an object, or an array of up to four
// lists in the order name, name_desc, created, created_desc.
Result<Separators> read_separators_value(const json::Value& value);
std::string write_separators_compact(const Separators& separators);
std::string write_separator_entry_compact(const SeparatorEntry& entry);

// Exactly 16 lower-case hexadecimal digits: the only hashes that may name a
// file in the icons folder.
bool is_cover_hash(std::string_view hash);

} // namespace tn::app

namespace tn::json {

template<>
struct RecordTraits<app::Cover> {
    static constexpr std::string_view name = "Cover";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(
            required<Text>("png_base64", &app::Cover::png_base64), required<Text>("hash", &app::Cover::hash));
        return table;
    }
};

template<>
struct RecordTraits<app::SeparatorEntry> {
    static constexpr std::string_view name = "SeparatorEntry";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using E = app::SeparatorEntry;
        static const auto table
            = std::make_tuple(required<Text>("after", &E::after), defaulted<Text>("id", &E::id, "", Emit::WhenNotEmpty),
                defaulted<Text>("title", &E::title, "", Emit::WhenNotEmpty));
        return table;
    }
};

template<>
struct RecordTraits<app::Separators> {
    static constexpr std::string_view name = "Separators";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using S = app::Separators;
        using List = ListOf<RecordOf<app::SeparatorEntry>>;
        static const auto table
            = std::make_tuple(defaulted<List>("name", &S::name, {}), defaulted<List>("name_desc", &S::name_desc, {}),
                defaulted<List>("created", &S::created, {}), defaulted<List>("created_desc", &S::created_desc, {}));
        return table;
    }
};

template<>
struct RecordTraits<app::GeminiView> {
    static constexpr std::string_view name = "GeminiView";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(
            optional<Text>("tab", &app::GeminiView::tab), optional<Text>("source", &app::GeminiView::source));
        return table;
    }
};

template<>
struct RecordTraits<app::NotebookData> {
    static constexpr std::string_view name = "NotebookData";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using N = app::NotebookData;
        static const auto table
            = std::make_tuple(required<Text>("format", &N::format), required<U32>("version", &N::version),
                optional<Text>("description", &N::description), optional<RecordOf<app::Cover>>("cover", &N::cover),
                optional<RecordOf<app::Separators>>("separators", &N::separators), optional<Text>("sort", &N::sort),
                optional<app::codec::I64>("moodle_course_id", &N::moodle_course_id),
                optional<Text>("gemini_notebook_url", &N::gemini_notebook_url),
                optional<RecordOf<app::GeminiView>>("gemini_view", &N::gemini_view));
        return table;
    }
};

} // namespace tn::json
