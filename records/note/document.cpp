/*
 * Reads and writes the note document through one record codec built from the RecordTraits declared
 * with its types. Text, a borrowed parsed value or an owned one all decode to the same
 * NoteDocument, and writing picks the pretty or the compact style. The file also builds a fresh
 * note stamped with the current time, and offers two scalar field readers that other records
 * share.
 */
#include "records/note/document.h"

#include "records/json/record_io.h"

namespace tn::note {

using DocumentCodec = json::RecordOf<NoteDocument>;

NoteContent new_note_document()
{
    // The clock is read once, so created and modified are exactly equal in a new note.
    Timestamp now = timestamp_now();
    NoteContent content;
    content.document.format = note_format;
    content.document.version = note_version;
    content.document.meta.created = now;
    content.document.meta.modified = now;
    // The constant app_version is copied into the metadata, so the new note records the version
    // that created it.
    content.document.meta.app_version = app_version;
    return content;
}

Result<NoteDocument> read_note_document(std::string_view text)
{
    return json::decode_text<DocumentCodec>(text);
}

Result<NoteDocument> read_note_document_value(const json::Value& value)
{
    return json::decode_value<DocumentCodec>(value);
}

Result<NoteDocument> read_note_document_value(json::Value&& value)
{
    // The caller's value is handed over to the decoder, so the caller should treat it as consumed.
    return json::decode_owned<DocumentCodec>(std::move(value));
}

std::string note_json_writer(const NoteDocument& document)
{
    // The pretty style is the form used for the note file.
    return json::encode<DocumentCodec>(document, json::Writer::Style::Pretty);
}

std::string write_note_document_compact(const NoteDocument& document)
{
    // The compact style is the form used inside payloads and print jobs.
    return json::encode<DocumentCodec>(document, json::Writer::Style::Compact);
}

Result<uint32_t> read_u32(const json::Value& value)
{
    return json::decode_value<json::U32>(value);
}

Result<bool> read_bool(const json::Value& value)
{
    return json::decode_value<json::Bool>(value);
}

} // namespace tn::note
