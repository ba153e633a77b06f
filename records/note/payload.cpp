/*
 * Decodes the note payload from text, a borrowed value or an owned value, and writes it in compact
 * form only, all through one record codec. The nested document, media table and disk stamp go
 * through their own record traits.
 */
#include "records/note/payload.h"

#include "records/json/record_io.h"

namespace tn::note {

using PayloadCodec = json::RecordOf<NotePayload>;

Result<NotePayload> read_note_payload(std::string_view text)
{
    return json::decode_text<PayloadCodec>(text);
}

Result<NotePayload> read_note_payload_value(const json::Value& value)
{
    return json::decode_value<PayloadCodec>(value);
}

Result<NotePayload> read_note_payload_value(json::Value&& value)
{
    return json::decode_owned<PayloadCodec>(std::move(value));
}

std::string write_note_payload(const NotePayload& payload)
{
    return json::encode<PayloadCodec>(payload, json::Writer::Style::Compact);
}

} // namespace tn::note
