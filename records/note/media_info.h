#pragma once

// A medium's facts as the note payload and the media store give them: its
// MIME type and size, and a note's table of them by media key. Apart from
// the payload so that the media layer knows these facts without the note
// document.

#include "records/json/fields.h"
#include "records/json/value.h"
#include "records/result.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tn::note {

struct MediaInfo {
    std::string mime;
    uint64_t size = 0;

    friend bool operator==(const MediaInfo&, const MediaInfo&) = default;
};

// Written in ascending key order; of a key given twice the later wins.
using MediaTable = std::map<std::string, MediaInfo>;

Result<MediaInfo> read_media_info(std::string_view text);
Result<MediaInfo> read_media_info_value(const json::Value& value);
std::string write_media_info(const MediaInfo& info);

} // namespace tn::note

namespace tn::json {

template<>
struct RecordTraits<note::MediaInfo> {
    static constexpr std::string_view name = "MediaInfo";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(
            required<Text>("mime", &note::MediaInfo::mime), required<U64>("size", &note::MediaInfo::size));
        return table;
    }
};

} // namespace tn::json
