/*
 * Decodes a MediaInfo from text or from a parsed value, and encodes it in compact form, all
 * through one record codec whose traits also accept the array form.
 */
#include "records/note/media_info.h"

#include "records/json/record_io.h"

namespace tn::note {

using MediaInfoCodec = json::RecordOf<MediaInfo>;

Result<MediaInfo> read_media_info(std::string_view text)
{
    return json::decode_text<MediaInfoCodec>(text);
}

Result<MediaInfo> read_media_info_value(const json::Value& value)
{
    return json::decode_value<MediaInfoCodec>(value);
}

std::string write_media_info(const MediaInfo& info)
{
    return json::encode<MediaInfoCodec>(info, json::Writer::Style::Compact);
}

} // namespace tn::note
