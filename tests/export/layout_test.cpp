// Geometry, text layout and pagination: the measures every export road and
// the preview must agree on.

#include "export_fixture.h"
#include "src/export/geometry.h"
#include "src/export/paginate.h"
#include "src/export/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tn::exporting {
namespace {

using testing::document_from;
using testing::object_from;
using testing::text_json;

// Checks the measures export and preview share: where PDF pages sit for each layout, the bounds of
// each canvas object kind, text heights and word positions, where page cuts fall, and the plain
// and slide ways of paginating a note. pdf_object fills a PdfObject directly, with a default page
// width of 100 and gap of 10 so placement numbers stay small; other objects are parsed from
// note.json text through the fixture helpers. Pagination runs on a 794 by 1123 page, whose usable
// width works out to 714 in the scale checks. Expected values are canvas px unless a comment says
// otherwise.
note::PdfObject pdf_object(const std::string& layout, std::vector<uint32_t> pages, std::vector<double> aspects,
    double width = 100, double gap = 10)
{
    note::PdfObject object;
    object.id = "p";
    object.layout = layout;
    object.pages = std::move(pages);
    object.aspects = std::move(aspects);
    object.page_width = width;
    object.gap = gap;
    return object;
}

TEST(PdfLayout, ColumnsAndRowsByLayout)
{
    auto even = layout_pdf_pages(pdf_object("pair-even", { 1, 2, 3 }, { 1, 1, 1 }));
    ASSERT_EQ(even.size(), 3u);
    // In "pair-even" the first page sits alone in the right column at x 110 = 100 + 10, and pages
    // 2 and 3 share the next row.
    EXPECT_EQ(even[0], (PdfPageRect { 110, 0, 100, 100, 1 }));
    EXPECT_EQ(even[1], (PdfPageRect { 0, 110, 100, 100, 2 }));
    EXPECT_EQ(even[2], (PdfPageRect { 110, 110, 100, 100, 3 }));
    auto odd = layout_pdf_pages(pdf_object("pair-odd", { 1, 2, 3 }, { 1, 2 }));
    // Page 2 has aspect 2, so it is 200 tall and the next row starts at 200 + 10 = 210.
    EXPECT_EQ(odd[1], (PdfPageRect { 110, 0, 100, 200, 2 }));
    // The row is as tall as its tallest page; the missing aspect is 1.294.
    EXPECT_EQ(odd[2], (PdfPageRect { 0, 210, 100, 129.4, 3 }));
    // Repeats are kept: the page index is the position.
    auto stack = layout_pdf_pages(pdf_object("grid", { 4, 4 }, { 1.5, -1 }, 0, std::nan("")));
    // Width 0 is raised to 1, the NaN gap acts as 14 (1.5 + 14 = 15.5) and the negative aspect
    // falls back to 1.294.
    EXPECT_EQ(stack[0], (PdfPageRect { 0, 0, 1, 1.5, 4 }));
    EXPECT_EQ(stack[1], (PdfPageRect { 0, 15.5, 1, 1.294, 4 }));
}

TEST(Bounds, ByKind)
{
    note::CanvasObject pdf = pdf_object("stack", { 1, 2, 3 }, { 1.5, 1.5, 1.5 });
    // Three pages of 150 plus two gaps of 10 give 470.
    EXPECT_EQ(canvas_object_bounds(pdf), (Rect { 0, 0, 100, 470 }));
    auto stroke = object_from(R"({"type":"drawing","id":"s","x":10,"y":10,"z":0,"item":{"kind":"stroke",)"
                              R"("points":[[0,0],[10,0]],"width":4,"color":"#000","pressure":[0.2,0.3]}})");
    // The stroke spans x 10 to 20 at y 10; half its width 4 is added on every side, giving 8, 8,
    // 14, 4.
    EXPECT_EQ(canvas_object_bounds(stroke), (Rect { 8, 8, 14, 4 }));
    auto shape = object_from(R"({"type":"drawing","id":"h","x":5,"y":6,"z":0,"item":{"kind":"shape",)"
                             R"("shape":"rect","w":0,"h":0,"width":1,"color":"#000"}})");
    // A zero-sized shape still gets a 1 by 1 box at its position.
    EXPECT_EQ(canvas_object_bounds(shape), (Rect { 5, 6, 1, 1 }));
    // A one-line text is as wide as its width field and 80 tall.
    EXPECT_EQ(
        canvas_object_bounds(object_from(text_json("t", 1, 2, 300, R"({"text":"x"})"))), (Rect { 1, 2, 300, 80 }));
}

TEST(Bounds, FoldsAndBlankTexts)
{
    auto document = document_from(
        R"({"type":"group","id":"g","x":0,"y":0,"z":0,"width":500,"collapsed":true,"children":["a"]},)"
        + text_json("a", 0, 0, 900, R"({"text":"hidden"})") + "," + text_json("b", 600, 600, 50, R"({"text":"  "})"));
    // The collapsed group hides its child "a" even though that text is 900 wide.
    EXPECT_EQ(hidden_object_ids(document.canvas.objects.readable), (std::set<std::string> { "a" }));
    // Only the group's own 28 by 28 box is left: the hidden child and the whitespace-only text add
    // nothing.
    EXPECT_EQ(content_bounds(document), (Rect { 0, 0, 28, 28 }));
    // A note whose only text is blank has no content bounds.
    EXPECT_FALSE(content_bounds(document_from(text_json("b", 0, 0, 50, R"({"text":" "})"))).has_value());
}

TEST(TextLayout, LinesBulletsAndTables)
{
    auto small = std::get<note::TextObject>(object_from(text_json("t", 0, 0, 400, R"({"text":"a","size":8})")));
    EXPECT_DOUBLE_EQ(text_object_height(small), 34); // 6 + 22 + 6
    auto big = std::get<note::TextObject>(object_from(text_json("t", 0, 0, 400, R"({"text":"a","size":20})")));
    EXPECT_DOUBLE_EQ(text_object_height(big), 52); // 6 + 40 + 6
    auto none = std::get<note::TextObject>(object_from(R"({"type":"text","id":"n","x":0,"y":0,"z":0,"width":100,)"
                                                       R"("min_height":100,"blocks":[]})"));
    // With no blocks the min_height of 100 is the height.
    EXPECT_DOUBLE_EQ(text_object_height(none), 100);
    auto table = std::get<note::TextObject>(object_from(R"({"type":"text","id":"n","x":0,"y":0,"z":0,"width":100,)"
                                                        R"("blocks":[{"kind":"table","col_widths":[],"rows":[)"
                                                        R"({"cells":[]},{"cells":[]},{"cells":[]}]}]})"));
    // Three empty table rows give 84, 28 each.
    EXPECT_DOUBLE_EQ(text_object_height(table), 96); // 6 + 84 + 6

    auto bullet = std::get<note::TextObject>(object_from(R"({"type":"text","id":"b","x":0,"y":0,"z":0,"width":400,)"
                                                         R"("blocks":[{"kind":"p","indent":2,"bullet":"dash",)"
                                                         R"("runs":[{"text":"item","math":true}]}]})"));
    auto words = layout_text_words(bullet);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].text, "-");
    // The dash bullet sits at 9 + 44 and the text 16 px after it at 9 + 60; the math run is shown
    // as its source in brackets.
    EXPECT_DOUBLE_EQ(words[0].x, 9 + 44);
    EXPECT_EQ(words[1].text, "[item]");
    EXPECT_DOUBLE_EQ(words[1].x, 9 + 60);

    // A word wider than the window sits alone on its own line.
    auto wide
        = std::get<note::TextObject>(object_from(text_json("w", 0, 0, 60, R"({"text":"a Supercalifragilistic b"})")));
    words = layout_text_words(wide);
    ASSERT_EQ(words.size(), 3u);
    // Each of the three words gets its own line, so y rises from one to the next.
    EXPECT_LT(words[0].y, words[1].y);
    EXPECT_LT(words[1].y, words[2].y);
}

TEST(PageCuts, KeepLinesAndPicturesWhole)
{
    auto image = [](double y, double h) {
        return object_from(R"({"type":"image","id":"i","x":0,"y":)" + std::to_string(y)
            + R"(,"z":0,"media":"m","width":10,"height":)" + std::to_string(h) + "}");
    };
    // Fits: a single cut.
    EXPECT_EQ(page_cuts({}, 0, 100.4, 100, 100, nullptr), (std::vector<double> { 0 }));
    // A picture across the ideal cut whose top lies within 40 % moves it.
    EXPECT_EQ(page_cuts({ image(80, 40) }, 0, 250, 100, 100, nullptr), (std::vector<double> { 0, 80, 180 }));
    // One whose top lies higher is cut through; one taller than a page never moves a cut.
    EXPECT_EQ(page_cuts({ image(50, 60) }, 0, 250, 100, 100, nullptr), (std::vector<double> { 0, 100, 200 }));
    EXPECT_EQ(page_cuts({ image(90, 150) }, 0, 250, 100, 100, nullptr), (std::vector<double> { 0, 100, 200 }));
    // A text line the cut would split moves the cut to its top.
    auto text = object_from(text_json("t", 0, 80, 400, R"({"text":"line"})"));
    // The text sits at y 80, its line at 86 after the 6 px padding, across the ideal cut at 100.
    auto cuts = page_cuts({ text }, 0, 250, 100, 100, nullptr);
    ASSERT_GE(cuts.size(), 2u);
    // The two 0.95 × 11 terms cancel, so the cut lands on the line top at 80 + 6 = 86.
    EXPECT_NEAR(cuts[1], 80 + 6 + 0.95 * 11 - 0.95 * 11, 1e-9);
    // Endless empty height stops at 201 page starts.
    EXPECT_EQ(page_cuts({}, 0, 1e9, 10, 10, nullptr).size(), 201u);
}

TEST(Paginate, PlainWay)
{
    auto empty = paginate_note(document_from(""), 794, 1123, false);
    ASSERT_EQ(empty.size(), 1u);
    // An empty note still gives one page, ending at 1002, at scale 1.
    EXPECT_DOUBLE_EQ(empty[0].bottom, 1002);
    EXPECT_DOUBLE_EQ(empty[0].scale, 1);
    auto wide = paginate_note(document_from(text_json("t", 0, 0, 1500, R"({"text":"x"})")), 794, 1123, false);
    // A 1500 wide text is scaled to 714 / 1500, about 0.476, and is not clipped.
    EXPECT_DOUBLE_EQ(wide[0].scale, 714.0 / 1500);
    EXPECT_FALSE(wide[0].clip);

    // Only the exact lowercase string "landscape" counts; other casing or a number does not.
    EXPECT_TRUE(is_landscape(document_from("", R"("page_orientation":"landscape",)")));
    EXPECT_FALSE(is_landscape(document_from("", R"("page_orientation":"Landscape",)")));
    EXPECT_FALSE(is_landscape(document_from("", R"("page_orientation":1,)")));
}

TEST(Paginate, TitleBlockShortensTheFirstPage)
{
    // Content 1040 px tall fits one page, but not a page 40 px shorter.
    std::string objects
        = text_json("a", 0, 0, 300, R"({"text":"a"})") + "," + text_json("b", 0, 960, 300, R"({"text":"b"})");
    auto plain = paginate_note(document_from(objects), 794, 1123, false);
    auto titled = paginate_note(document_from(objects), 794, 1123, true);
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(titled.size(), 2u);
    // The shortened first page ends at 1003, short of b's bottom at 1040.
    EXPECT_DOUBLE_EQ(titled[0].bottom, 1003);
}

TEST(Paginate, SlideWay)
{
    // A deck of two slides with a note beside the first and a loose text below.
    std::string deck = R"({"type":"pdf","id":"d","x":0,"y":0,"z":0,"media":"m","pages":[1,2],"aspects":[0.75,0.75],)"
                       R"("layout":"stack","pageWidth":600,"gap":20})";
    std::string objects = deck + "," + text_json("n", 100, 100, 200, R"({"text":"on slide one"})") + ","
        + text_json("f", 0, 2000, 300, R"({"text":"far below"})");
    auto document = document_from(objects);
    auto pages = paginate_note(document, 794, 1123, false);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_TRUE(pages[0].filter);
    // Text n at 100,100 lies on slide one, so page 0 carries only it and slot 0 of deck d.
    EXPECT_EQ(pages[0].filter->ids, (std::set<std::string> { "n" }));
    EXPECT_EQ(pages[0].filter->pdf_slots, (std::set<std::pair<std::string, uint32_t>> { { "d", 0 } }));
    // Slide pages scale the 600 wide deck to 714 / 600, about 1.19.
    EXPECT_DOUBLE_EQ(pages[0].scale, 714.0 / 600);
    EXPECT_EQ(pages[1].filter->pdf_slots, (std::set<std::pair<std::string, uint32_t>> { { "d", 1 } }));
    EXPECT_EQ(pages[2].filter->ids, (std::set<std::string> { "f" }));
    // The loose text 2000 px down gets a page of its own, and that page is clipped.
    EXPECT_TRUE(pages[2].clip);

    auto boxes = compute_note_pages(document, true);
    ASSERT_EQ(boxes.size(), 3u);
    ASSERT_TRUE(boxes[1].pdf_slots.has_value());
    ASSERT_EQ(boxes[1].pdf_slots->size(), 1u);
    // The second slide starts at 450 + 20 = 470 and is 600 × 0.75 = 450 tall.
    EXPECT_EQ((*boxes[1].pdf_slots)[0], (app::PdfSlot { 0, 470, 600, 450 }));
    // The first page keeps room for the title block: the slide is fitted lower.
    EXPECT_DOUBLE_EQ(boxes[0].scale, std::min(714.0 / 600, (1123.0 - 120) / 450));
}

TEST(Paginate, LooseObjectsMoreThan24PixelsApartStartPagesOfTheirOwn)
{
    // Two text lines, an underline stroke and a diagonal line above a deck of
    // three slides. Loose objects within 24 px of each other share one band
    // and one page; further apart, each band starts a page of its own.
    std::string deck = R"({"type":"pdf","id":"d","x":40,"y":300,"z":-1,"media":"m","pages":[1,2,3],)"
                       R"("aspects":[0.5625,0.5625,0.5625],"layout":"stack","pageWidth":600,"gap":14})";
    std::string text = R"({"type":"text","id":"t","x":40,"y":40,"z":0,"width":500,"blocks":[)"
                       R"({"kind":"p","runs":[{"text":"Mitochondria","b":true},{"text":" produce ATP."}]},)"
                       R"({"kind":"p","runs":[{"text":"They have two membranes."}]}]})";
    auto underline = [](double y) {
        return R"({"type":"drawing","id":"u","x":49,"y":)" + std::to_string(y)
            + R"(,"z":1,"item":{"kind":"stroke","points":[[0,0],[90,0]],"width":2,"color":"#23201c"}})";
    };
    auto diagonal = [](double y) {
        return R"({"type":"drawing","id":"l","x":300,"y":)" + std::to_string(y)
            + R"(,"z":2,"item":{"kind":"arrow","tail":[0,0],"head":[120,60],"c1":[40,20],"c2":[80,40],)"
              R"("width":2,"color":"#23201c","head_style":"none","tail_style":"none"}})";
    };
    // Each case places the underline and the diagonal line and lists the expected top of every
    // band page.
    struct Case {
        double underline_y, line_y;
        std::vector<double> band_tops;
    };
    // At 62 and 100 all loose objects fall in one band topped at 46; at 120 and 160 they split
    // into three bands at 46, 115 and 156.
    for (const Case& c : { Case { 62, 100, { 46 } }, Case { 120, 160, { 46, 115, 156 } } }) {
        auto pages = paginate_note(
            document_from(deck + "," + text + "," + underline(c.underline_y) + "," + diagonal(c.line_y)), 794, 1123,
            false);
        // Each case has one page per band followed by one per slide.
        ASSERT_EQ(pages.size(), c.band_tops.size() + 3) << "underline at " << c.underline_y;
        for (size_t i = 0; i < c.band_tops.size(); ++i) {
            EXPECT_NEAR(pages[i].top, c.band_tops[i], 0.01);
            // Every band page names all three loose ids in its filter, so in these checks the
            // bands differ only in their top.
            EXPECT_EQ(pages[i].filter->ids, (std::set<std::string> { "l", "t", "u" }));
        }
        for (uint32_t slide = 0; slide < 3; ++slide) {
            // The slide pages follow the bands, one slot of d each, in order.
            EXPECT_EQ(pages[c.band_tops.size() + slide].filter->pdf_slots,
                (std::set<std::pair<std::string, uint32_t>> { { "d", slide } }));
        }
    }
}

} // namespace
} // namespace tn::exporting
