// PDF pages to pictures (poppler), PDF objects drawn as pictures, and the
// built-in area renderer.

#include "export_fixture.h"
#include "src/export/area_render.h"
#include "src/export/draw_page.h"
#include "src/export/pdf/images.h"
#include "src/pdf_raster/pdf_raster.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

namespace tn::exporting {
namespace {

using testing::object_from;

// A PDF of pages with these sizes in points, each filled blue.
std::string pdf_with_pages(const std::vector<std::pair<float, float>>& sizes)
{
    pdf::PdfDocument document("pages");
    for (auto [w, h] : sizes) {
        // Sizes come in points and the page takes millimetres, so each is divided by 72 / 25.4 ≈
        // 2.834646; the filled rectangle is drawn in points and covers the page.
        pdf::PageOps page { {}, std::nullopt, w / 2.834646f, h / 2.834646f };
        page.ops
            = { pdf::FillColour { { 0, 0, 1 } }, pdf::FillPath { { { { 0, 0 }, { w, 0 }, { w, h }, { 0, h } } } } };
        document.add_page(page);
    }
    return document.serialise();
}

TEST(RenderPdfPage, SizesPagesAndErrors)
{
    std::string pdf = pdf_with_pages({ { 595.32f, 841.92f }, { 100, 100 }, { 10, 10000 } });
    // Page 1 is the 595.32 × 841.92 page: at 1000 px wide its height is 841.92 / 595.32 × 1000 =
    // 1414.2, cut to 1414.
    auto png = render_pdf_page_png(pdf, 1, 1000);
    ASSERT_TRUE(png.is_ok()) << png.error().text();
    auto size = pdf::picture_size(png.value());
    ASSERT_TRUE(size.is_ok());
    EXPECT_EQ(size->width, 1000u);
    EXPECT_EQ(size->height, 1414u);

    // Page 0 is still accepted, and a width of 0 still gives a picture, one pixel wide.
    auto first = render_pdf_page_png(pdf, 0, 0);
    ASSERT_TRUE(first.is_ok());
    EXPECT_EQ(pdf::picture_size(first.value())->width, 1u);

    EXPECT_EQ(render_pdf_page_png(pdf, 4, 100).error().text(), "pdf has no page 4");
    auto not_pdf = render_pdf_page_png("hello", 1, 100);
    ASSERT_TRUE(not_pdf.is_error());
    EXPECT_EQ(not_pdf.error().text().rfind("load pdf: ", 0), 0u) << not_pdf.error().text();
    // The tall page 3 at 1000 px wide would be 10000 / 10 × 1000 = 1,000,000 pixels tall, and its
    // render fails with the "render page: " prefix.
    auto tall = render_pdf_page_png(pdf, 3, 1000);
    ASSERT_TRUE(tall.is_error());
    EXPECT_EQ(tall.error().text().rfind("render page: ", 0), 0u) << tall.error().text();

    EXPECT_EQ(raster_height(1000, 0.5f, 2), 2000u); // a page below 1 pt wide counts as 1
    // A zero result is raised to one pixel.
    EXPECT_EQ(raster_height(10, 10, 0), 1u);
}

TEST(PdfObjects, RasterisedOncePerWidthAndSkippedOnFailure)
{
    std::string pdf = pdf_with_pages({ { 400, 300 }, { 400, 300 } });
    // Pages [1, 2, 1] show page 1 twice, so three pictures and three labels holding " / 3" are
    // expected while the cache holds only two renders.
    auto object = object_from(R"({"type":"pdf","id":"p","x":0,"y":0,"z":0,"media":"m","pages":[1,2,1],)"
                              R"("aspects":[0.75,0.75,0.75],"layout":"stack","pageWidth":400,"gap":14,)"
                              R"("numbering":"custom"})");
    std::vector<const note::CanvasObject*> objects { &object };
    pdf::PdfDocument document("t");
    pdf::PageOps page;
    PdfRasterCache cache;
    // The region spans y 0 to 2000 and any practical x, so all three pages fall inside it.
    PageRegion region { 0, 2000, -1e9, 1e9, nullptr };
    // The width callback cuts the requested width to whole pixels.
    draw_export_page(document, page, objects, { { "m", pdf } }, PageFrame {}, region, cache,
        [](double w) { return static_cast<uint32_t>(w); });
    EXPECT_EQ(cache.size(), 2u) << "page 1 shown twice is rendered once";
    size_t pictures = 0, labels = 0;
    for (const pdf::Op& op : page.ops) {
        pictures += std::holds_alternative<pdf::PaintImage>(op);
        if (const auto* text = std::get_if<pdf::Text>(&op))
            labels += text->winansi.find(" / 3") != std::string::npos;
    }
    EXPECT_EQ(pictures, 3u);
    EXPECT_EQ(labels, 3u);

    pdf::PageOps broken;
    PdfRasterCache empty;
    ::testing::internal::CaptureStderr();
    draw_export_page(document, broken, objects, { { "m", "hello" } }, PageFrame {}, region, empty,
        [](double w) { return static_cast<uint32_t>(w); });
    std::string stderr_text = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderr_text.rfind("pdf page 1 of m: load pdf: ", 0), 0u) << stderr_text;
    // With media that is not a PDF, the object draws nothing at all, labels included, and the
    // first error line names page 1 and media m.
    EXPECT_TRUE(broken.ops.empty());
}

TEST(Pictures, HugeClaimedSizeIsRefusedBeforeDecoding)
{
    // A grey PNG header claiming 16384 x 8192 pixels, and nothing else.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // The chunk length 13 and type come first; the data that follows is the header string after
    // its four type letters.
    png += std::string("\0\0\0\x0dIHDR", 8);
    std::string header("IHDR\0\0\x40\0\0\0\x20\0\x08\0\0\0\0", 17);
    png += header.substr(4);
    // The CRC covers type and data, 4 + 13 = 17 bytes, and is appended high byte first.
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(header.data()), 17));
    for (int shift = 24; shift >= 0; shift -= 8)
        png += static_cast<char>((crc >> shift) & 0xFF);
    // picture_size reads only the header and answers; decode_image must refuse on the claimed size
    // alone, as no pixel data follows.
    auto size = pdf::picture_size(png);
    ASSERT_TRUE(size.is_ok()) << size.error().text();
    EXPECT_EQ(size->width, 16384u);
    auto decoded = pdf::decode_image(png);
    ASSERT_TRUE(decoded.is_error());
    EXPECT_EQ(decoded.error().text(), "decode image: picture too large");
}

TEST(AreaRender, SizesAndDrawing)
{
    // A zero width, a negative height and a NaN scale all count as an empty area.
    EXPECT_EQ(render_area_native({}, {}, 0, 0, 0, 10, 1).error().text(), "empty area");
    EXPECT_EQ(render_area_native({}, {}, 0, 0, 10, -1, 1).error().text(), "empty area");
    EXPECT_EQ(render_area_native({}, {}, 0, 0, 10, 10, std::nan("")).error().text(), "empty area");

    // 500 × 1.8229 = 911.45, cut to 911 pixels.
    auto blank = render_area_native({}, {}, 0, 0, 500, 300, 1.8229);
    ASSERT_TRUE(blank.is_ok()) << blank.error().text();
    EXPECT_EQ(blank->width, 911u);
    EXPECT_EQ(pdf::picture_size(blank->png)->width, 911u);

    // The green square sits in a collapsed group; (30, 30) lies in the red square's 10 to 50 span
    // and (75, 25) in the green one's 60 to 90 span.
    std::vector<note::CanvasObject> objects {
        object_from(R"({"type":"drawing","id":"r","x":10,"y":10,"z":1,"item":{"kind":"shape","shape":"rect",)"
                    R"("w":40,"h":40,"width":0,"color":"#ff0000","fill":"#ff0000"}})"),
        object_from(R"({"type":"drawing","id":"g","x":60,"y":10,"z":0,"item":{"kind":"shape","shape":"rect",)"
                    R"("w":30,"h":30,"width":0,"color":"#00ff00","fill":"#00ff00"}})"),
        object_from(R"({"type":"group","id":"fold","x":0,"y":0,"z":0,"width":1,"collapsed":true,"children":["g"]})")
    };
    auto picture = render_area_native(objects, {}, 0, 0, 100, 100, 1);
    ASSERT_TRUE(picture.is_ok()) << picture.error().text();
    auto image = pdf::decode_image(picture->png);
    ASSERT_TRUE(image.is_ok());
    auto pixel = [&](uint32_t x, uint32_t y) {
        // Rows are image->width pixels of three bytes each.
        size_t i = (static_cast<size_t>(y) * image->width + x) * 3;
        return std::make_tuple(static_cast<uint8_t>(image->rgb[i]), static_cast<uint8_t>(image->rgb[i + 1]),
            static_cast<uint8_t>(image->rgb[i + 2]));
    };
    EXPECT_EQ(pixel(30, 30), std::make_tuple(255, 0, 0));
    EXPECT_EQ(pixel(75, 25), std::make_tuple(255, 255, 255)) << "an object in a collapsed fold is not drawn";
}

} // namespace
} // namespace tn::exporting
