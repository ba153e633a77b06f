/*
 * Tests parse_markdown_note reading back the tn-geo geometry block, a fenced JSON list of objects
 * that gives positions, sizes, stacking, picture bytes and drawing items for the objects marked in
 * the Markdown. Helpers build that block and a minimal PNG, parse the text while failing the test
 * on error, and find objects by id or list them in canvas order. The tests cover placing objects
 * that have no position, clamping stacking numbers, pictures and their sizes, drawings and kinds
 * that cannot be imported, and damaged blocks.
 */
#include "records/text/base64.h"
#include "src/export/text_layout.h"
#include "src/md_import/markdown_note.h"
#include "src/media/media_key.h"

#include <gtest/gtest.h>

namespace tn::md_import {
namespace {

const std::string header = "<!--tn:doc v=1 note=\"G\"-->\n\n";

// Wraps comma-separated object JSON in a geometry mark and a tn-geo fence with version 1 and
// default font settings.
std::string geometry(const std::string& objects)
{
    return "<!--tn:geometry-->\n```tn-geo\n{\"v\":1,\"defaults\":{\"font\":\"Segoe "
           "UI\",\"size\":11.0},\"objects\":["
        + objects + "]}\n```\n";
}

// The signature and header chunk of a PNG: enough for its size to be read.
std::string png_header(uint32_t width, uint32_t height)
{
    // Starts with the PNG signature, then the IHDR chunk: length 13, type, width and height
    // big-endian (400 gives 00 00 01 90), five more header bytes, and four zero bytes where the
    // chunk CRC goes.
    std::string bytes = "\x89PNG\r\n\x1a\n";
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    be32(13);
    bytes += "IHDR";
    be32(width);
    be32(height);
    bytes += std::string("\x08\x02\x00\x00\x00", 5);
    be32(0);
    return bytes;
}

// On failure, the test is marked failed and an empty note is returned, so later checks fail rather
// than crash.
ImportedNote parse(const std::string& text)
{
    auto imported = parse_markdown_note(text);
    EXPECT_TRUE(imported.is_ok()) << (imported.is_ok() ? "" : imported.error().text());
    return imported.is_ok() ? imported.release_value() : ImportedNote {};
}

const note::CanvasObject* find(const ImportedNote& imported, std::string_view id)
{
    for (const auto& object : imported.document.canvas.objects.readable)
        if (std::visit([&](const auto& o) { return o.id == id; }, object))
            return &object;
    return nullptr;
}

template<typename T>
const T& get(const ImportedNote& imported, std::string_view id)
{
    const note::CanvasObject* object = find(imported, id);
    EXPECT_NE(object, nullptr) << id;
    // A static default lets a reference be returned when the id is missing or holds another type.
    static const T missing {};
    return object && std::holds_alternative<T>(*object) ? std::get<T>(*object) : missing;
}

std::vector<std::string> order(const ImportedNote& imported)
{
    std::vector<std::string> ids;
    for (const auto& object : imported.document.canvas.objects.readable)
        ids.push_back(std::visit([](const auto& o) { return o.id; }, object));
    return ids;
}

TEST(GeometryReadBack, PositionsSizesAndStacking)
{
    auto imported = parse(header + "<!--tn:text id=t1-->\nA\n\n<!--tn:text id=t2-->\nB\n\n<!--tn:text id=t3-->\nC\n\n"
        + "<!--tn:text id=t4-->\nD\n\n"
        + geometry(R"({"id":"t1","w":320.0,"x":40.0,"y":300.0,"z":7},{"id":" t2 ","x":10.0,"z":3},)"
                   R"({"id":"t3","x":-5.0,"y":-5.0,"w":-1.0})"));
    const auto& t1 = get<note::TextObject>(imported, "t1");
    EXPECT_EQ(t1.width, 320);
    EXPECT_EQ(t1.x, 40);
    // Only x: not placed, so it goes below the placed objects.
    const auto& t2 = get<note::TextObject>(imported, "t2");
    double lowest = 300 + exporting::text_object_height(t1);
    // t2 gave only x, so it is not placed: x becomes 48 and y is 24 below the lowest placed
    // bottom, here 300 plus t1's height.
    EXPECT_EQ(t2.x, 48);
    EXPECT_EQ(t2.y, lowest + 24);
    EXPECT_EQ(t2.z, 3);
    // Overlapping or negative positions are kept as given; a width that is
    // not positive leaves the default.
    const auto& t3 = get<note::TextObject>(imported, "t3");
    EXPECT_EQ(t3.x, -5);
    EXPECT_EQ(t3.width, 480);
    // z 3 and 7 stacked; the unstacked get 8 and 9 in pending order; sorted by z.
    EXPECT_EQ(t3.z, 8);
    EXPECT_EQ(get<note::TextObject>(imported, "t4").z, 9);
    // t4 has no geometry and is placed 24 below t2.
    EXPECT_EQ(get<note::TextObject>(imported, "t4").y, t2.y + exporting::text_object_height(t2) + 24);
    // Sorted by z: t2 3, t1 7, t3 8, t4 9.
    EXPECT_EQ(order(imported), (std::vector<std::string> { "t2", "t1", "t3", "t4" }));
    EXPECT_TRUE(imported.warnings.empty());
}

TEST(GeometryReadBack, StackingNumbersAreCutAndSaturated)
{
    auto imported = parse(header
        + "<!--tn:text id=a-->\n<!--tn:text id=b-->\n<!--tn:text id=c-->\n<!--tn:text id=d-->\n"
        + geometry(R"({"id":"a","z":2.7},{"id":"b","z":-3.9},{"id":"c","z":1e12},{"id":"d","z":"5","x":"1","y":2.0})"));
    // Fractions are cut toward zero: 2.7 becomes 2 and -3.9 becomes -3.
    EXPECT_EQ(get<note::TextObject>(imported, "a").z, 2);
    EXPECT_EQ(get<note::TextObject>(imported, "b").z, -3);
    // 1e12 saturates at the largest int.
    EXPECT_EQ(get<note::TextObject>(imported, "c").z, 2147483647);
    // A z that is no number leaves the object unstacked, and it saturates too.
    EXPECT_EQ(get<note::TextObject>(imported, "d").z, 2147483647);
    // An x given as a string does not place d, so it gets the default 48.
    EXPECT_EQ(get<note::TextObject>(imported, "d").x, 48);
    // c and d share the largest z and keep their input order.
    EXPECT_EQ(order(imported), (std::vector<std::string> { "b", "a", "c", "d" }));
}

TEST(GeometryReadBack, PicturesAndTheirSizes)
{
    std::string wide = png_header(400, 100);
    std::string junk = "not a picture at all";
    auto imported = parse(header + "<!--tn:image id=i1-->\n![a](media ref: i1)\n\n<!--tn:image id=i2-->\n\n"
        + geometry(R"({"id":"i1","w":200.0,"x":0.0,"y":0.0,"png":")" + text::base64_encode(wide)
            + R"("},)"
              R"({"id":"i2","h":0.0,"png":")"
            + text::base64_encode(wide)
            + R"("},)"
              R"({"id":"i3","png":")"
            + text::base64_encode(junk).insert(4, "  ")
            + R"(","w":90.0},)"
              R"({"id":"i4","png":null},{"id":"i5","png":"***"},{"id":"e1","x":5.0,"y":6.0})"));
    const auto& i1 = get<note::ImageObject>(imported, "i1");
    EXPECT_EQ(i1.width, 200);
    // With only a width of 200, the height follows the 400×100 picture: 200 × 100 / 400 = 50.
    EXPECT_EQ(i1.height, 50);
    EXPECT_EQ(i1.media, media::media_key_for_bytes(wide, "png"));
    EXPECT_EQ(imported.media.at(i1.media), wide);
    // h present (even 0): the aspect rule does not apply and 200 stays.
    EXPECT_EQ(get<note::ImageObject>(imported, "i2").height, 200);
    // Bytes no reader accepts are stored as png and keep the size.
    const auto& i3 = get<note::ImageObject>(imported, "i3");
    EXPECT_EQ(i3.media, media::media_key_for_bytes(junk, "png"));
    EXPECT_EQ(i3.width, 90);
    EXPECT_EQ(i3.height, 200);
    // A null png leaves the image without media; i4 and i5 both appear in the warning below.
    EXPECT_EQ(get<note::ImageObject>(imported, "i4").media, "");
    // An entry with neither item nor png is an empty text window at its place.
    const auto& e1 = get<note::TextObject>(imported, "e1");
    EXPECT_EQ(e1.x, 5);
    EXPECT_EQ(e1.blocks.size(), 1u);
    EXPECT_EQ(imported.warnings,
        (std::vector<std::string> {
            "These images have no picture data. Export with the geometry block to keep the pixels: i4, i5" }));
}

TEST(GeometryReadBack, DrawingsPdfFilesAndUnreadableItems)
{
    auto imported = parse(header
        + "<!--tn:drawing id=d1 kind=stroke-->\n\n<!--tn:drawing id=d2 kind=sketch-->\n\n<!--tn:connector "
          "id=a1-->\n\n"
          "<!--tn:pdf id=p1 pages=\"1\"-->\nPDF, pages 1.\n\n<!--tn:file id=f1 name=\"a.txt\"-->\nAttached file: "
          "a.txt (1 B).\n\n"
        + geometry(
            R"({"id":"d1","item":{"kind":"stroke","points":[[0.0,0.0],[5.0,5.0]],"width":2.0,"color":"#000"},"x":1.0,"y":2.0,"z":4},)"
            R"({"id":"d9","item":null},{"id":"d8","item":{"kind":"blob"}},{"id":"a1","item":{"kind":"nope"}},)"
            R"({"id":"p1","type":"pdf","x":0.0,"y":0.0},{"id":"p2","type":"pdf"},)"
            R"({"id":"f1","type":"file","w":10.0,"h":10.0,"x":0.0,"y":0.0},{"id":"f2","type":"file"},)"
            R"({"id":"d5","item":{"kind":"shape","shape":"rect","w":10.0,"h":10.0,"width":1.0,"color":"#f00"}},)"
            R"(7,{"x":1.0})"));
    // i3, i4, i5 and e1 have no Markdown mark, so geometry entries alone create objects.
    const auto& d1 = get<note::DrawingObject>(imported, "d1");
    EXPECT_EQ(d1.x, 1);
    EXPECT_EQ(d1.z, 4);
    ASSERT_TRUE(std::holds_alternative<note::Stroke>(d1.item));
    EXPECT_EQ(std::get<note::Stroke>(d1.item).points.size(), 2u);
    // A drawing without a position is placed at x 48 below the rest, z above.
    const auto& d5 = get<note::DrawingObject>(imported, "d5");
    EXPECT_EQ(d5.x, 48);
    // d5 has no position: x 48, and z 5, one above the highest given z of 4.
    EXPECT_EQ(d5.z, 5);
    EXPECT_EQ(find(imported, "f1"), nullptr);
    EXPECT_EQ(find(imported, "p1"), nullptr);
    // The bare 7 and the entry without an id add no warning, since the list holds exactly these
    // four.
    EXPECT_EQ(imported.warnings,
        (std::vector<std::string> { "These drawings were not imported because this file has no geometry for them: d2",
            "Could not read drawing a1, d8, d9.",
            "PDF objects were not imported because Markdown does not contain the file: p1, p2",
            "Attached files were not imported because Markdown does not contain them: f1, f2" }));
}

TEST(GeometryReadBack, UnreadableBlocksAndOnlyTheFirstMarkCounts)
{
    struct Case {
        const char* name;
        std::string block;
    };
    const Case cases[] = {
        { "no fence", "<!--tn:geometry-->\n{\"objects\":[]}\n" },
        { "no closing fence", "<!--tn:geometry-->\n```tn-geo\n{\"objects\":[]}\n" },
        { "empty body", "<!--tn:geometry-->\n```tn-geo\n  \n```\n" },
        { "not JSON", "<!--tn:geometry-->\n```tn-geo\n{\"objects\":[\n```\n" },
        { "objects not a list", "<!--tn:geometry-->\n```tn-geo\n{\"objects\":5}\n```\n" },
    };
    for (const Case& c : cases) {
        // Each damaged block comes before a valid one; only the first geometry mark is read, so d1
        // is still left out and only t1 remains.
        auto imported = parse(header + "<!--tn:text id=t1-->\nKept\n\n<!--tn:drawing id=d1-->\n\n" + c.block
            + geometry(
                R"({"id":"d1","item":{"kind":"shape","shape":"rect","w":1.0,"h":1.0,"width":1.0,"color":"#f00"}})"));
        EXPECT_EQ(imported.warnings,
            (std::vector<std::string> { "The geometry block could not be read, so positions and drawings may be "
                                        "missing. Drawings left out: d1." }))
            << c.name;
        EXPECT_EQ(order(imported), (std::vector<std::string> { "t1" })) << c.name;
    }
    // With no drawing marks, the warning ends without a "Drawings left out" list.
    auto without_drawings = parse(header + "<!--tn:geometry-->\n```tn-geo\n\n```\n");
    EXPECT_EQ(without_drawings.warnings,
        (std::vector<std::string> {
            "The geometry block could not be read, so positions and drawings may be missing." }));
}

} // namespace
} // namespace tn::md_import
