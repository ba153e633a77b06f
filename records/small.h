#pragma once

// Small records turned into JSON beside the note model: the answer of the
// media commands for a stored file, and the export defaults of the settings.

#include "records/json/fields.h"
#include "records/json/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tn {

struct StoredMedia {
    std::string key;
    std::string mime;
    uint64_t size = 0;
    // Empty for bytes that came without a name (clipboard, raw request).
    std::string name;
};

// Compact, keys "key", "mime", "size", "name" in that order.
std::string write_stored_media(const StoredMedia& media);
// The clipboard's answer: null when there was no picture.
std::string write_stored_media(const std::optional<StoredMedia>& media);

struct ExportDefaults {
    bool page_numbers = false;
    bool title_headers = false;
    bool export_date = false;
    bool geometry_block = false;
};

// An object value of the four booleans (printed in ascending key order).
json::Value serialize_export_defaults(const ExportDefaults& defaults);
// Stores that value under `key` of an object being built, replacing any.
void store_export_defaults(json::Object& target, std::string key, const ExportDefaults& defaults);

} // namespace tn

namespace tn::json {

template<>
struct RecordTraits<StoredMedia> {
    static constexpr std::string_view name = "StoredMedia";
    static constexpr bool array_form = false;
    static const auto& fields()
    {
        static const auto table
            = std::make_tuple(required<Text>("key", &StoredMedia::key), required<Text>("mime", &StoredMedia::mime),
                required<U64>("size", &StoredMedia::size), required<Text>("name", &StoredMedia::name));
        return table;
    }
};

template<>
struct RecordTraits<ExportDefaults> {
    static constexpr std::string_view name = "ExportDefaults";
    static constexpr bool array_form = false;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(required<Bool>("page_numbers", &ExportDefaults::page_numbers),
            required<Bool>("title_headers", &ExportDefaults::title_headers),
            required<Bool>("export_date", &ExportDefaults::export_date),
            required<Bool>("geometry_block", &ExportDefaults::geometry_block));
        return table;
    }
};

} // namespace tn::json
