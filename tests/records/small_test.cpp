// Small records written beside the note model.

#include "records/json/writer.h"
#include "records/small.h"

#include <gtest/gtest.h>

namespace {

using namespace tn;

TEST(records_stored_media, WritesKeysInOrderWithEscapes)
{
    // Members are written in the order key, mime, size, name rather than sorted, with the quote
    // and backslash in the name escaped.
    StoredMedia media { "media/00000000000000ff.png", "image/png", 0, "a\"b\\c" };
    EXPECT_EQ(write_stored_media(media),
        R"({"key":"media/00000000000000ff.png","mime":"image/png","size":0,"name":"a\"b\\c"})");
    // An empty optional writes null.
    EXPECT_EQ(write_stored_media(std::optional<StoredMedia>()), "null");
}

TEST(records_export_defaults, ObjectOfFourBooleansInKeyOrder)
{
    EXPECT_EQ(json::write_compact(serialize_export_defaults({})),
        R"({"export_date":false,"geometry_block":false,"page_numbers":false,"title_headers":false})");

    json::Object settings;
    settings.set("export_defaults", "old");
    settings.set("zoom", 1.0);
    // Storing replaces the old string under that key with the four-boolean object and leaves
    // "zoom" as it was.
    store_export_defaults(settings, "export_defaults", { true, false, true, false });
    EXPECT_EQ(json::write_compact(json::Value(settings)),
        R"({"export_defaults":{"export_date":true,"geometry_block":false,"page_numbers":true,"title_headers":false},"zoom":1.0})");
}

} // namespace
