#pragma once

// The note document (note.json): the document, its metadata and its canvas.
// All three are open records whose kept keys are written after their own
// members, in ascending byte order. Pretty form for the file, compact form
// inside payloads and print jobs.

#include "records/json/fields.h"
#include "records/json/value.h"
#include "records/note/canvas_object.h"
#include "records/note/time.h"
#include "records/result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::note {

inline constexpr std::string_view note_format = "tessarine-note";
inline constexpr uint32_t note_version = 1;
inline constexpr std::string_view app_version = "1.3.28";

struct NoteMeta {
    Timestamp created;
    Timestamp modified;
    std::string app_version;
    json::Object kept;

    friend bool operator==(const NoteMeta&, const NoteMeta&) = default;
};

struct CanvasJson {
    CanvasObjects objects;
    std::optional<std::string> paper;
    json::Object kept;

    friend bool operator==(const CanvasJson&, const CanvasJson&) = default;
};

struct NoteDocument {
    std::string format;
    uint32_t version = 0;
    NoteMeta meta;
    CanvasJson canvas;
    json::Object kept;

    friend bool operator==(const NoteDocument&, const NoteDocument&) = default;
};

// A note file's content: the document and its media (media key to bytes).
struct NoteContent {
    NoteDocument document;
    std::map<std::string, std::vector<uint8_t>> media;
};

// A new note: created and modified both now, version 1, an empty canvas.
NoteContent new_note_document();

// From note.json's text (errors carry a position), or from a parsed value,
// borrowed or owned. Canvas objects that do not read are kept, never fatal.
Result<NoteDocument> read_note_document(std::string_view text);
Result<NoteDocument> read_note_document_value(const json::Value& value);
Result<NoteDocument> read_note_document_value(json::Value&& value);

// note.json: pretty, no final line break.
std::string note_json_writer(const NoteDocument& document);
std::string write_note_document_compact(const NoteDocument& document);

// Field readers shared with other records.
Result<uint32_t> read_u32(const json::Value& value);
Result<bool> read_bool(const json::Value& value);

} // namespace tn::note

namespace tn::json {

template<>
struct RecordTraits<note::NoteMeta> {
    static constexpr std::string_view name = "NoteMeta";
    static constexpr bool array_form = false;
    static constexpr Object note::NoteMeta::*kept = &note::NoteMeta::kept;
    static const auto& fields()
    {
        using T = note::NoteMeta;
        static const auto table = std::make_tuple(required<note::TimestampCodec>("created", &T::created),
            required<note::TimestampCodec>("modified", &T::modified), required<Text>("app_version", &T::app_version));
        return table;
    }
};

template<>
struct RecordTraits<note::CanvasJson> {
    static constexpr std::string_view name = "CanvasJson";
    static constexpr bool array_form = false;
    static constexpr Object note::CanvasJson::*kept = &note::CanvasJson::kept;
    static const auto& fields()
    {
        using T = note::CanvasJson;
        static const auto table = std::make_tuple(
            required<note::CanvasObjectsCodec>("objects", &T::objects), optional<Text>("paper", &T::paper));
        return table;
    }
};

template<>
struct RecordTraits<note::NoteDocument> {
    static constexpr std::string_view name = "NoteDocument";
    static constexpr bool array_form = false;
    static constexpr Object note::NoteDocument::*kept = &note::NoteDocument::kept;
    static const auto& fields()
    {
        using T = note::NoteDocument;
        static const auto table = std::make_tuple(required<Text>("format", &T::format),
            required<U32>("version", &T::version), required<RecordOf<note::NoteMeta>>("meta", &T::meta),
            required<RecordOf<note::CanvasJson>>("canvas", &T::canvas));
        return table;
    }
};

} // namespace tn::json
