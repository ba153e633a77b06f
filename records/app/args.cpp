/*
 * Implements the argument readers by decoding either an already parsed json::Value or raw text,
 * for stamps and the geometry block, through the RecordTraits in args.h.
 */
#include "records/app/args.h"

#include "records/json/record_io.h"

namespace tn::app {

using codec::CompleteArray;

Result<ExportArgs> read_export_args_value(const json::Value& value)
{
    // CompleteArray wraps the record codec so an array form is accepted only with every member
    // present.
    return json::decode_value<CompleteArray<ExportArgs>>(value);
}

Result<ExportMergedArgs> read_export_merged_args_value(const json::Value& value)
{
    return json::decode_value<CompleteArray<ExportMergedArgs>>(value);
}

Result<RenderAreaArgs> read_render_area_args_value(const json::Value& value)
{
    return json::decode_value<CompleteArray<RenderAreaArgs>>(value);
}

Result<Bounds> read_bounds_value(const json::Value& value)
{
    return json::decode_value<CompleteArray<Bounds>>(value);
}

Result<DetectedItem> read_detected_item_value(const json::Value& value)
{
    return json::decode_value<CompleteArray<DetectedItem>>(value);
}

Result<MediaSource> read_media_source_value(const json::Value& value)
{
    return json::decode_value<CompleteArray<MediaSource>>(value);
}

Result<std::vector<DetectedItem>> read_detected_items_value(const json::Value& value)
{
    return json::decode_value<json::ListOf<CompleteArray<DetectedItem>>>(value);
}

Result<std::vector<MediaSource>> read_media_sources_value(const json::Value& value)
{
    return json::decode_value<json::ListOf<CompleteArray<MediaSource>>>(value);
}

// Stamp and GeoFile go through plain RecordOf rather than CompleteArray, so the complete-array
// rule is not applied to them; GeoFile's objects default to an empty list when the key is absent.
Result<std::vector<Stamp>> read_stamps(std::string_view text)
{
    return json::decode_text<json::ListOf<json::RecordOf<Stamp>>>(text);
}

Result<Stamp> read_stamp_value(const json::Value& value)
{
    return json::decode_value<json::RecordOf<Stamp>>(value);
}

Result<GeoFile> read_geo_file(std::string_view text)
{
    return json::decode_text<json::RecordOf<GeoFile>>(text);
}

} // namespace tn::app
