/*
 * Tests the built-in study preset data and the helpers that find and read it. `png_header` parses
 * the fixed-position fields of a PNG's IHDR chunk. That lets the tests check the thumbnail and
 * every notebook cover decoded from base64 in each notebook's data. Other tests check that the
 * preset tree is sorted and found by path components, that manifest lookups give errors naming the
 * id, that preset paths only join when plainly relative, and that `picture_data_url` recognises
 * images by their leading bytes.
 */
#include "records/app/notebook_data.h"
#include "records/text/base64.h"
#include "src/atomic/sha256.h"
#include "src/presets/preset_tree.h"
#include "src/presets/study_preset.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tn::presets {
namespace {

// Holds the IHDR fields the tests compare: bit depth and colour type are single bytes widened to
// int.
struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 0;
    int colour_type = 0;
};

std::optional<PngHeader> png_header(std::string_view bytes)
{
    // A minimal PNG is 33 bytes: 8 for the signature, 4 for the chunk length, 4 for the type, 13
    // for the IHDR data and 4 for its CRC. The type must read IHDR at offset 12.
    if (bytes.size() < 33 || !bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    auto u32 = [&](size_t at) {
        // PNG stores integers big-endian; each byte is cast to uint8_t first so a signed char
        // cannot sign-extend into the high bits.
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
            | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    // Width sits at offset 16, height at 20, and bit depth and colour type at 24 and 25, right
    // after the chunk type.
    return PngHeader { u32(16), u32(20), uint8_t(bytes[24]), uint8_t(bytes[25]) };
}

TEST(PresetTree, TheBuiltInPresetHasItsPicturesInTheirFormats)
{
    auto thumbnail = preset_file("korvel-aerospace", "thumbnail.png");
    ASSERT_TRUE(thumbnail);
    auto header = png_header(*thumbnail);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 2495u);
    EXPECT_EQ(header->height, 1191u);
    EXPECT_EQ(header->bit_depth, 8);
    EXPECT_EQ(header->colour_type, 6) << "RGBA";

    auto manifest = read_preset_manifest("korvel-aerospace");
    ASSERT_TRUE(manifest) << manifest.error().text();
    ASSERT_EQ(manifest->notebooks.size(), 7u);
    for (const std::string& notebook : manifest->notebooks) {
        // The leading and trailing slashes around the notebook name are expected to resolve, since
        // lookup goes by path components.
        auto bytes = preset_file("korvel-aerospace", "/" + notebook + "/.notebook_data/");
        ASSERT_TRUE(bytes) << notebook;
        auto data = app::read_notebook_data_text(*bytes);
        ASSERT_TRUE(data) << data.error().text();
        ASSERT_TRUE(data->cover);
        std::string png = text::base64_decode(data->cover->png_base64).release_value();
        auto cover = png_header(png);
        ASSERT_TRUE(cover) << notebook;
        EXPECT_EQ(cover->width, 512u);
        EXPECT_EQ(cover->height, 384u);
        EXPECT_EQ(cover->bit_depth, 8);
        EXPECT_EQ(cover->colour_type, 2) << "RGB";
        // The stored hash must match a hash of the decoded bytes, so the check catches a cover
        // replaced without updating its hash.
        EXPECT_EQ(data->cover->hash, atomic::sha256_prefix16(png)) << notebook;
        ASSERT_TRUE(data->separators);
        // Both fields must be present yet empty.
        EXPECT_TRUE(data->separators->name.empty() && data->separators->created_desc.empty());
    }
}

TEST(PresetTree, EntriesAreSortedAndFoundByComponents)
{
    auto tree = preset_tree();
    // Strictly ascending order also rules out duplicate paths.
    for (size_t i = 1; i < tree.size(); ++i)
        EXPECT_LT(std::string_view(tree[i - 1].path), std::string_view(tree[i].path));
    // Backslashes and doubled slashes still split into the same components.
    EXPECT_TRUE(find_preset_entry("korvel-aerospace\\Lectures//Mechanics 1"));
    // Lookup is case-sensitive, so a lower-cased folder name is not found.
    EXPECT_FALSE(find_preset_entry("korvel-aerospace/lectures"));
    EXPECT_FALSE(preset_file("korvel-aerospace", "Lectures")) << "a folder has no bytes";
}

TEST(PresetTree, ManifestErrorsNameTheId)
{
    // The id is case-sensitive, and the error quotes it exactly as given.
    EXPECT_EQ(read_preset_manifest("Korvel-Aerospace").error().text(), "Unknown study preset: Korvel-Aerospace");
    EXPECT_EQ(read_preset_manifest("korvel-aerospace/preset.json").error().text(),
        "Unknown study preset: korvel-aerospace/preset.json");
    // A path to a file inside the preset counts as an unknown preset, while a path to a folder is
    // found but reported as lacking preset.json.
    EXPECT_EQ(read_preset_manifest("korvel-aerospace/Lectures").error().text(),
        "Study preset korvel-aerospace/Lectures has no preset.json");
}

TEST(JoinPresetPath, RefusesAnythingButPlainRelativeSegments)
{
    // The rejects are: empty, absolute, drive-prefixed, doubled separator, trailing separator, dot
    // segments and backslash dot segments.
    for (const char* bad : { "", "/abs", "C:/x", "a//b", "a/", "a/../b", "./a", "a\\..\\b" }) {
        auto joined = join_preset_path("/root", bad);
        ASSERT_FALSE(joined) << bad;
        std::string shown = bad;
        // The error text shows backslashes turned into forward slashes, so the expected message is
        // built the same way.
        std::replace(shown.begin(), shown.end(), '\\', '/');
        EXPECT_EQ(joined.error().text(), "Preset path is not relative: " + shown);
    }
    // A backslash is accepted as a separator, and spaces inside a segment are kept.
    EXPECT_EQ(join_preset_path("/root", "a\\b c").value(), std::filesystem::path("/root/a/b c"));
}

TEST(PictureDataUrl, SniffsFourTypesAndNothingElse)
{
    EXPECT_EQ(picture_data_url(std::string("\xFF\xD8\xFF", 3)), "data:image/jpeg;base64,/9j/");
    EXPECT_EQ(picture_data_url("GIF89a"), "data:image/gif;base64,R0lGODlh");
    // A RIFF container counts as WebP only when the form type at offset 8 reads WEBP; the WAVE
    // case below is refused.
    EXPECT_TRUE(picture_data_url("RIFF0000WEBP")->starts_with("data:image/webp;base64,"));
    EXPECT_FALSE(picture_data_url("RIFF0000WAVE"));
    // A PNG signature cut one byte short is not recognised.
    EXPECT_FALSE(picture_data_url(std::string("\x89PNG\r\n\x1a", 7)));
}

} // namespace
} // namespace tn::presets
