// The drawing primitives, drawing items and the summary lines, checked on
// their operation lists.

#include "export_fixture.h"
#include "src/export/draw_items.h"
#include "src/export/primitives.h"
#include "src/export/summary_pdf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tn::exporting {
namespace {

using testing::object_from;

// Checks the PDF export's drawing layer by running primitives, drawing items and summary layout
// into pdf::PageOps and reading back the recorded operations instead of rendered output. Drawing
// items are parsed from note.json text with object_from and drawn through this one frame, so
// expected sheet coordinates come from the same to_sheet call the code under test uses. ops_of
// narrows a page's variant operations to one type, so each test can count fill paths, stroke
// paths, colours or text sections on their own. The summary tests cover text mapping, word
// wrapping and page splitting with no note involved.
const PageFrame frame { 0, 0, 1, 1123, 0, 0 };

// Copies out, in page order, every operation whose variant holds T; a page with none gives an
// empty vector, which the tests use to assert that a kind of operation was never emitted.
template<typename T>
std::vector<T> ops_of(const pdf::PageOps& page)
{
    std::vector<T> found;
    for (const pdf::Op& op : page.ops) {
        if (const auto* typed = std::get_if<T>(&op))
            found.push_back(*typed);
    }
    return found;
}

TEST(ParseColor, Cases)
{
    // Absent text, a five-digit value and a colour name all fall back to the 0.1 grey; a doubled
    // '#', a missing '#' and an eight-digit value are still read, and "ff00zz" still gives pure
    // red, so its bad blue pair ends up as 0.
    const std::pair<std::optional<std::string>, pdf::Rgb> cases[]
        = { { std::nullopt, { 0.1f, 0.1f, 0.1f } }, { "#12345", { 0.1f, 0.1f, 0.1f } }, { "red", { 0.1f, 0.1f, 0.1f } },
              { "##ff0000", { 1, 0, 0 } }, { "ff00zz", { 1, 0, 0 } }, { "#00ff00cc", { 0, 1, 0 } } };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(parse_color(text), colour) << text.value_or("(none)");
}

TEST(SheetTransform, MarginsAndFlip)
{
    pdf::PointPt p = to_sheet(frame, 0, 0);
    // Canvas x 0 lands about 30 points in from the sheet's left edge.
    EXPECT_NEAR(p.x, 30.000002, 1e-4);
    // The y axis is flipped: canvas y 0 becomes 1123 - 40 = 1083, times 0.26458333 and 2.834646,
    // about 812.25 points up from the bottom.
    EXPECT_NEAR(p.y, (1123 - 40) * 0.26458333 * 2.834646, 1e-3);
}

TEST(FillPolygon, DropsShortRings)
{
    pdf::PageOps page;
    // A two-point ring is dropped, and with no ring left no operation is recorded at all.
    fill_polygon(page, { { { 0, 0 }, { 1, 1 } } });
    EXPECT_TRUE(page.ops.empty());
    // The short first ring is skipped and the triangle kept, so the single fill op holds one
    // subpath.
    fill_polygon(page, { { { 0, 0 }, { 1, 1 } }, { { 0, 0 }, { 1, 0 }, { 1, 1 } } });
    ASSERT_EQ(page.ops.size(), 1u);
    EXPECT_EQ(pdf::op_text(page.ops[0]), "0 0 m 1 0 l 1 1 l h f");
}

TEST(ArrowHead, SizeAndStyle)
{
    pdf::PageOps none;
    // A shaft only 0.0005 long gets no head.
    draw_arrow_head(none, frame, { 5, 5 }, { 5, 5.0005 }, 1, "full", 0);
    EXPECT_TRUE(none.ops.empty());

    // Head length: 3 for a very short arrow of width 1, at most 11 for width 2.
    auto head_length = [](double width, note::Point tip, double min_length) {
        pdf::PageOps page;
        draw_arrow_head(page, frame, { 0, 0 }, tip, width, "full", min_length);
        auto fills = ops_of<pdf::FillPath>(page);
        EXPECT_EQ(fills.size(), 1u);
        const pdf::Ring& ring = fills[0].rings[0];
        pdf::PointPt tip_pt = to_sheet(frame, tip.x, tip.y);
        // Points 1 and 2 of the ring are taken as the back corners of the head, so their midpoint
        // is the base and its distance to the tip is the head length; dividing by 0.75 turns
        // points back into canvas px.
        double mid_x = (ring[1].x + ring[2].x) / 2, mid_y = (ring[1].y + ring[2].y) / 2;
        return std::hypot(tip_pt.x - mid_x, tip_pt.y - mid_y) / 0.75; // back to canvas px
    };
    EXPECT_NEAR(head_length(1, { 0.5, 0 }, 0), 3, 1e-3);
    EXPECT_NEAR(head_length(2, { 100, 0 }, 0), 11, 1e-3);

    pdf::PageOps open;
    draw_arrow_head(open, frame, { 0, 0 }, { 100, 0 }, 2, "open", 0);
    EXPECT_EQ(ops_of<pdf::StrokePath>(open).size(), 2u);
    EXPECT_TRUE(ops_of<pdf::FillPath>(open).empty());

    pdf::PageOps first, second;
    draw_arrow_head(first, frame, { 3, 4 }, { 50, 60 }, 2, "drawn", 0);
    draw_arrow_head(second, frame, { 3, 4 }, { 50, 60 }, 2, "drawn", 0);
    ASSERT_EQ(first.ops.size(), 1u);
    // The drawn style is one filled ring of 15 points, and two calls with the same input must give
    // identical content streams, so its shape is repeatable.
    EXPECT_EQ(std::get<pdf::FillPath>(first.ops[0]).rings[0].size(), 15u);
    EXPECT_EQ(pdf::content_stream(first.ops), pdf::content_stream(second.ops));
}

TEST(Curves, EllipseClosesAndBezierEnds)
{
    auto points = ellipse_points(10, 10, 5, 3, 0, 48);
    // 48 segments give 49 points, the last repeating the first so the outline closes.
    ASSERT_EQ(points.size(), 49u);
    EXPECT_NEAR(points.back().x, points.front().x, 1e-9);
    EXPECT_NEAR(points.back().y, points.front().y, 1e-9);
    auto curve = bezier_points({ 0, 0 }, { 1, 2 }, { 3, 2 }, { 4, 0 }, 28, 0, 28);
    EXPECT_EQ(curve.size(), 29u);
    EXPECT_DOUBLE_EQ(curve.back().x, 4);
    // With the last two arguments at 3 and 2 instead of 0 and 28 nothing is produced.
    EXPECT_TRUE(bezier_points({ 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, 28, 3, 2).empty());
}

TEST(Shapes, OutlineFillAndCircleAsRectangle)
{
    auto shape = [](const std::string& kind, const std::string& fill) {
        // The fill fragment is spliced in before the closing braces, so an empty string leaves the
        // shape with no fill key.
        auto object = std::get<note::DrawingObject>(
            object_from(R"({"type":"drawing","id":"s","x":10,"y":10,"z":0,"item":{"kind":"shape","shape":")" + kind
                + R"(","w":40,"h":20,"width":0,"color":"#000000")" + fill + "}}"));
        pdf::PageOps page;
        draw_drawing_item(page, object, frame);
        return page;
    };
    pdf::PageOps circle = shape("circle", "");
    EXPECT_TRUE(ops_of<pdf::FillPath>(circle).empty());
    ASSERT_EQ(ops_of<pdf::StrokePath>(circle).size(), 1u);
    // The circle comes out as one closed four-point outline.
    EXPECT_EQ(ops_of<pdf::StrokePath>(circle)[0].points.size(), 4u);
    EXPECT_TRUE(ops_of<pdf::StrokePath>(circle)[0].closed);
    EXPECT_FLOAT_EQ(ops_of<pdf::LineWidth>(circle)[0].width, 0.3f); // zero width still draws
    pdf::PageOps filled = shape("ellipse", R"(,"fill":"nope")");
    ASSERT_EQ(ops_of<pdf::FillPath>(filled).size(), 1u);
    // An unreadable fill colour is still filled, in the 0.1 grey fallback.
    EXPECT_EQ(ops_of<pdf::FillColour>(filled)[0].colour, (pdf::Rgb { 0.1f, 0.1f, 0.1f }));
    // The ellipse outline has 49 points, as ellipse_points gives for 48 segments.
    EXPECT_EQ(ops_of<pdf::StrokePath>(filled)[0].points.size(), 49u);
}

TEST(Strokes, HighlighterPressureAndPlain)
{
    auto stroke = [](const std::string& extra) {
        auto object = std::get<note::DrawingObject>(object_from(
            R"({"type":"drawing","id":"s","x":0,"y":0,"z":0,"item":{"kind":"stroke","points":[[0,0],[30,0]],)"
            R"("width":6,"color":"#000000")"
            + extra + "}}"));
        pdf::PageOps page;
        // The page names a graphics state before drawing; the highlighter must select it through
        // exactly one UseGState op.
        page.multiply = "GS0";
        draw_drawing_item(page, object, frame);
        return page;
    };
    pdf::PageOps marker = stroke(R"(,"highlighter":true,"opacity":1)");
    ASSERT_EQ(ops_of<pdf::UseGState>(marker).size(), 1u);
    // A black highlighter at opacity 1 is filled with a red channel near 122/255, not 0.
    EXPECT_NEAR(ops_of<pdf::FillColour>(marker)[0].colour.r * 255, 122, 0.01);
    // Save first and restore last keep the state change inside the stroke's own pair.
    EXPECT_TRUE(std::holds_alternative<pdf::SaveState>(marker.ops.front()));
    EXPECT_TRUE(std::holds_alternative<pdf::RestoreState>(marker.ops.back()));

    pdf::PageOps pressure = stroke(R"(,"pressure":[1])");
    // A pressure list turns the stroke into one filled outline instead of a stroked line.
    auto fills = ops_of<pdf::FillPath>(pressure);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rings[0].size(), 2u + 7 + 2 + 7 + 1); // sides, two caps, closed

    pdf::PageOps plain = stroke("");
    // Without pressure or highlighter the stroke is one path drawn with cap style 1.
    EXPECT_EQ(ops_of<pdf::LineCap>(plain)[0].cap, 1);
    EXPECT_EQ(ops_of<pdf::StrokePath>(plain).size(), 1u);

    // Width 4 with pressures 1 then 0 gives a five-point outline whose offset from the centre line
    // falls from 3 to 1.
    auto radius = stroke_outline({ { 0, 0 }, { 100, 0 } }, { 1, 0 }, 4, false);
    ASSERT_EQ(radius.size(), 5u);
    EXPECT_DOUBLE_EQ(radius[0].y, 3); // pressure 1: 0.75 W
    EXPECT_DOUBLE_EQ(radius[1].y, 1); // pressure 0: 0.25 W
}

TEST(Arrows, DoubleBodyAndShortening)
{
    auto arrow = [](const std::string& item) {
        auto object = std::get<note::DrawingObject>(object_from(
            R"({"type":"drawing","id":"a","x":0,"y":0,"z":0,"item":{"kind":"arrow","tail":[0,0],"head":[100,0],)"
            R"("c1":[30,0],"c2":[70,0],"width":2,"color":"#000000")"
            + item + "}}"));
        pdf::PageOps page;
        draw_drawing_item(page, object, frame);
        return page;
    };
    pdf::PageOps bare = arrow(R"(,"head_style":"none","tail_style":"none","shaft":[[0,0],[100,0]])");
    EXPECT_TRUE(ops_of<pdf::FillPath>(bare).empty());
    ASSERT_EQ(ops_of<pdf::StrokePath>(bare).size(), 1u);
    // With both ends styled none the shaft ends at x 100, unshortened.
    EXPECT_NEAR(ops_of<pdf::StrokePath>(bare)[0].points[1].x, to_sheet(frame, 100, 0).x, 1e-4);

    pdf::PageOps twin = arrow(R"(,"head_style":"none","tail_style":"none","body":"double","shaft":[[0,0],[100,0]])");
    auto lines = ops_of<pdf::StrokePath>(twin);
    ASSERT_EQ(lines.size(), 2u);
    // The two lines of a double body sit 2.6 canvas px apart for width 2, each drawn 0.75 wide.
    EXPECT_NEAR((lines[0].points[0].y - lines[1].points[0].y) / 0.75, -2.6, 1e-3);
    EXPECT_FLOAT_EQ(ops_of<pdf::LineWidth>(twin)[0].width, 0.75f);

    // A curve gets one Bézier segment, shortened for its filled head.
    pdf::PageOps curve = arrow("");
    auto segments = ops_of<pdf::StrokePath>(curve);
    ASSERT_EQ(segments.size(), 1u);
    // Point 1 is flagged as a control point, so the shaft is written as a curve, not sampled.
    EXPECT_TRUE(segments[0].points[1].control);
    // The end is pulled back by 0.62 of the 11 px head of width 2: 100 - 6.82 = 93.18 canvas px.
    EXPECT_NEAR(segments[0].points[3].x, to_sheet(frame, 100 - 0.62 * 11, 0).x, 1e-3);
    EXPECT_EQ(ops_of<pdf::FillPath>(curve).size(), 1u);
}

TEST(SummaryLine, SixOpsPerLine)
{
    std::vector<pdf::PageOps> pages(1);
    write_summary_line({ 0, 0, 0 }, pages, "", 11, 18, 274, false);
    write_summary_line({ 0, 0, 0 }, pages, "Title", 16, 18, 274, true);
    ASSERT_EQ(pages[0].ops.size(), 4u); // fill colour and one text section per line
    const auto& text = std::get<pdf::Text>(pages[0].ops[1]);
    // 18 × 2.834646 = 51.0236 and 274 × 2.834646 = 776.693, so the two position arguments are
    // millimetres converted to points.
    EXPECT_NEAR(text.x, 51.02, 0.01);
    EXPECT_NEAR(text.y, 776.69, 0.01);
    // An empty line still writes a text section with an empty string, in face 4 at size 11.
    EXPECT_EQ(pdf::op_text(pages[0].ops[1]), "BT 51.0236 776.693 Td /F4 11 Tf () Tj ET");
    // The bold flag moves the second line to face 5.
    EXPECT_EQ(std::get<pdf::Text>(pages[0].ops[3]).face, 5);
}

TEST(Summary, TextMappingAndWrapping)
{
    // Greek letters become their names and the arrow becomes "->"; "2πr" is spaced into words
    // while "x∑i" stays joined, spaces and tabs collapse and trim, the degree sign stays and the
    // emoji is dropped.
    const std::pair<const char*, const char*> cases[] = { { "2πr", "2 pi r" }, { "αβ", "alpha beta" },
        { "x→y", "x->y" }, { "x∑i", "xsumi" }, { "θ=90°", "theta=90°" }, { "  a \t b  ", "a b" }, { "🙂x", "x" } };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(tex_to_plain_text(in), out) << in;
    // Empty input still yields one empty line.
    EXPECT_EQ(wrap_words("", 10), (std::vector<std::string> { "" }));
    EXPECT_EQ(wrap_words("aa bb cc", 5), (std::vector<std::string> { "aa bb", "cc" }));
    // A single 100-character word is not split although it exceeds the limit of 86.
    EXPECT_EQ(wrap_words(std::string(100, 'x'), 86).size(), 1u);
}

TEST(Summary, PagesAndStyles)
{
    std::string body;
    for (int i = 1; i <= 60; ++i)
        body += "w" + std::to_string(i) + "\n";
    body.pop_back();
    auto pages = layout_summary("Revision", body);
    ASSERT_EQ(pages.size(), 2u);
    auto first_texts = ops_of<pdf::Text>(pages[0]);
    // The first body lines sit at 263.8 mm and 258.65 mm, one 5.15 mm step apart.
    EXPECT_NEAR(first_texts[1].y, 263.8f * 2.834646f, 1e-3);
    EXPECT_NEAR(first_texts[2].y, 258.65f * 2.834646f, 1e-3);
    // The last text on the second page is its page count.
    EXPECT_EQ(ops_of<pdf::Text>(pages[1]).back().winansi, "2 / 2");

    auto styled = layout_summary("", "plain\n## Results\n   - item\n#### four");
    auto texts = ops_of<pdf::Text>(styled[0]);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[1].winansi, "Results");
    EXPECT_EQ(texts[1].face, 5);
    EXPECT_FLOAT_EQ(texts[1].size, 13);
    // Its baseline is one 5.15 mm step plus an extra 1.6 mm below the 274 mm top.
    EXPECT_NEAR(texts[1].y, static_cast<float>(274 - 5.15 - 1.6) * 2.834646f, 1e-3);
    EXPECT_EQ(texts[2].winansi, "- item");
    // Leading spaces are trimmed and the item is indented to 22 mm instead of 18.
    EXPECT_NEAR(texts[2].x, 22 * 2.834646f, 1e-4);
    // A four-hash line is not a heading and keeps its marks.
    EXPECT_EQ(texts[3].winansi, "#### four");

    auto trailing = layout_summary("", std::string(51, '\n'));
    // Empty lines alone fill pages: 51 line breaks fit one page, 80 spill onto a second.
    EXPECT_EQ(trailing.size(), 1u);
    EXPECT_EQ(layout_summary("", std::string(80, '\n')).size(), 2u);
}

} // namespace
} // namespace tn::exporting
