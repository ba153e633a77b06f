/*
 * Entry points for the drawing-item family and for PDF masks over the JSON codec. Items decode as
 * a tagged family: by name from a parsed value, or through a cursor over buffered data, where
 * FamilyTraits also allows the kind index. Items and masks both encode back to parsed values.
 */
#include "records/note/drawing.h"

#include "records/json/record_io.h"

namespace tn::note {

Result<DrawingItem> read_drawing_item(const json::Value& value)
{
    return json::decode_value<json::Tagged<DrawingItem>>(value);
}

Result<DrawingItem> read_buffered_drawing_item(json::Buffered& item)
{
    // The cursor reads from item in place, so item must stay alive until reading ends.
    json::BufferedCursor cursor(item);
    DrawingItem out;
    // On failure, TRY returns the error and out is discarded.
    TRY(json::read_tagged(cursor, out));
    return out;
}

json::Value drawing_item_to_value(const DrawingItem& item)
{
    return json::tagged_to_value(item);
}

DrawingItem clone_drawing_item(const DrawingItem& item)
{
    // Every member is a value type, so a copy shares nothing.
    return item;
}

Result<PdfMask> read_pdf_mask(const json::Value& value)
{
    return json::decode_value<json::RecordOf<PdfMask>>(value);
}

json::Value pdf_mask_to_value(const PdfMask& mask)
{
    return json::record_to_value(mask);
}

} // namespace tn::note
