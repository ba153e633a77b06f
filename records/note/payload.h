#pragma once

// The note as backend and front end exchange it: the document with the facts
// that come from the note file, its media table and the canvas objects that
// did not read. Written compact only (the load answer, recovery files). Both
// records are closed and also read from the array form.

#include "records/json/fields.h"
#include "records/json/value.h"
#include "records/note/document.h"
#include "records/note/media_info.h"
#include "records/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::note {

// What the note file held when this copy of the note was read from it or
// last written to it: its size in bytes, its modification time in
// nanoseconds since the epoch (as text, which a JavaScript number cannot
// spoil) and the SHA-256 of its bytes in lower-case hex. It travels with the
// note to the next save, which compares it with the file to find a version
// that someone else (another program, a sync pass) wrote in between.
struct DiskStamp {
    uint64_t size = 0;
    std::string modified_ns;
    std::string sha256;

    friend bool operator==(const DiskStamp&, const DiskStamp&) = default;
};

struct NotePayload {
    std::string path;
    std::string title;
    std::string display_title;
    bool empty_named = false;
    // RFC 3339 UTC with three fraction digits (format_timestamp_millis).
    std::string created;
    std::string modified;
    NoteDocument doc;
    MediaTable media;
    bool read_only = false;
    std::vector<json::Value> unknown_objects;
    // Absent for a note that was never read from a file.
    std::optional<DiskStamp> disk_stamp;

    friend bool operator==(const NotePayload&, const NotePayload&) = default;
};

// From a recovery file's text, a command argument (borrowed) or a value the
// caller owns (a recovery file read as a value first).
Result<NotePayload> read_note_payload(std::string_view text);
Result<NotePayload> read_note_payload_value(const json::Value& value);
Result<NotePayload> read_note_payload_value(json::Value&& value);
std::string write_note_payload(const NotePayload& payload);

} // namespace tn::note

namespace tn::json {

template<>
struct RecordTraits<note::DiskStamp> {
    static constexpr std::string_view name = "DiskStamp";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using T = note::DiskStamp;
        static const auto table = std::make_tuple(required<U64>("size", &T::size),
            required<Text>("modified_ns", &T::modified_ns), required<Text>("sha256", &T::sha256));
        return table;
    }
};

template<>
struct RecordTraits<note::NotePayload> {
    static constexpr std::string_view name = "NotePayload";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using T = note::NotePayload;
        static const auto table = std::make_tuple(required<Text>("path", &T::path), required<Text>("title", &T::title),
            required<Text>("display_title", &T::display_title), required<Bool>("empty_named", &T::empty_named),
            required<Text>("created", &T::created), required<Text>("modified", &T::modified),
            required<RecordOf<note::NoteDocument>>("doc", &T::doc),
            defaulted<MapOf<RecordOf<note::MediaInfo>>>("media", &T::media, {}),
            defaulted<Bool>("read_only", &T::read_only, false),
            defaulted<ListOf<Raw>>("unknown_objects", &T::unknown_objects, {}, Emit::WhenNotEmpty),
            optional<RecordOf<note::DiskStamp>>("disk_stamp", &T::disk_stamp));
        return table;
    }
};

} // namespace tn::json
