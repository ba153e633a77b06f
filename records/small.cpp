/*
 * Turns the small records into JSON through the field tables their RecordTraits declare: stored
 * media as compact text, export defaults as an object value placed in a larger object.
 */
#include "records/small.h"

#include "records/json/record_io.h"

namespace tn {

std::string write_stored_media(const StoredMedia& media)
{
    return json::encode<json::RecordOf<StoredMedia>>(media, json::Writer::Style::Compact);
}

std::string write_stored_media(const std::optional<StoredMedia>& media)
{
    // An empty optional prints the JSON literal null.
    return media ? write_stored_media(*media) : std::string("null");
}

json::Value serialize_export_defaults(const ExportDefaults& defaults)
{
    return json::record_to_value(defaults);
}

void store_export_defaults(json::Object& target, std::string key, const ExportDefaults& defaults)
{
    target.set(std::move(key), serialize_export_defaults(defaults));
}

} // namespace tn
