/*
 * Reads a HomeItem from text, a parsed value or buffered data, and writes it, all through the
 * tagged-family helpers driven by FamilyTraits<HomeItem>. The text and buffered routes wrap their
 * source in a cursor and fill a default item in place, returning the first error the read reports.
 */
#include "records/home_item.h"

#include "records/json/record_io.h"

namespace tn {

bool operator==(const HomeGroup& a, const HomeGroup& b)
{
    // Compares every member, including items, which recurse through HomeItem's equality, and the
    // optional gaps, which must match in order and repeats.
    return a.name == b.name && a.items == b.items && a.id == b.id && a.zone == b.zone && a.collapsed == b.collapsed
        && a.pair == b.pair && a.gaps == b.gaps;
}

Result<HomeItem> read_home_item_text(json::TextReader& reader)
{
    json::TextCursor cursor(reader);
    HomeItem item;
    TRY(json::read_tagged(cursor, item));
    return item;
}

Result<HomeItem> read_home_item(const json::Value& value)
{
    return json::decode_value<json::Tagged<HomeItem>>(value);
}

Result<HomeItem> read_buffered_home_item(json::Buffered& value)
{
    json::BufferedCursor cursor(value);
    HomeItem item;
    TRY(json::read_tagged(cursor, item));
    return item;
}

void write_home_item(json::Writer& writer, const HomeItem& item)
{
    json::write_tagged(writer, item);
}

std::string write_home_item_compact(const HomeItem& item)
{
    return json::encode<json::Tagged<HomeItem>>(item, json::Writer::Style::Compact);
}

} // namespace tn
