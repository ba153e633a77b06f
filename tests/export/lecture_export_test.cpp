// The native export of a lecture note: a PDF object showing several pages
// of a real multi-page PDF (one page twice, a mask and page labels) under
// pen strokes. Its pages must look as they did before page pictures were
// rendered in parallel and deflated once (tests/fixtures/export/lecture/
// before.pdf, written by the earlier writer), the file must stay valid, and
// a cancel must stop the export within a second.

#include "src/atomic/atomic_write.h"
#include "src/atomic/sha256.h"
#include "src/export/export_pdf.h"
#include "src/platform/pdf_pages.h"
#include "src/platform/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace tn::exporting {
namespace {

namespace fs = std::filesystem;
const fs::path lecture = fs::path(TN_EXPORT_FIXTURES) / "lecture";

std::string read_bytes(const fs::path& path)
{
    auto bytes = atomic::read_file_bytes(path);
    EXPECT_TRUE(bytes.is_ok()) << path;
    return bytes.is_ok() ? bytes.value() : std::string();
}

NoteContents lecture_note()
{
    auto document = note::read_note_document(read_bytes(lecture / "note.json"));
    EXPECT_TRUE(document.is_ok()) << (document.is_ok() ? "" : document.error().text());
    std::string pdf = read_bytes(lecture / "slides.pdf");
    NoteContents note { document.release_value(), {} };
    note.media["media/" + atomic::sha256_prefix16(pdf) + ".pdf"] = pdf;
    return note;
}

// Every page of a PDF rendered at 72 dots per inch (one pixel a point).
std::vector<platform::RgbPixels> pages_at_72_dpi(const std::string& pdf)
{
    std::vector<platform::RgbPixels> pages;
    auto opened = platform::poppler_pdf_renderer()->open(pdf);
    EXPECT_TRUE(opened.is_ok());
    if (opened.is_error())
        return pages;
    const platform::PdfPages& document = *opened.value();
    for (uint32_t i = 0; i < document.page_count(); ++i) {
        auto [w, h] = document.page_size(i).value();
        auto pixels
            = document.render_rgb(i, static_cast<uint32_t>(std::lround(w)), static_cast<uint32_t>(std::lround(h)));
        EXPECT_TRUE(pixels.is_ok());
        pages.push_back(pixels.is_ok() ? pixels.release_value() : platform::RgbPixels {});
    }
    return pages;
}

TEST(LectureExport, PagesLookAsBeforeAndTheFileIsValid)
{
    tn::testing::TempFolder folder;
    NoteContents note = lecture_note();
    fs::path dest = folder / "Lecture.pdf";
    ASSERT_TRUE(export_pdf({ { &note, "Lecture", std::nullopt } }, dest, true, false).is_ok());

    std::vector<platform::RgbPixels> now = pages_at_72_dpi(read_bytes(dest));
    std::vector<platform::RgbPixels> before = pages_at_72_dpi(read_bytes(lecture / "before.pdf"));
    ASSERT_EQ(now.size(), before.size());
    ASSERT_GE(now.size(), 2u);
    for (size_t page = 0; page < now.size(); ++page) {
        ASSERT_EQ(now[page].width, before[page].width);
        ASSERT_EQ(now[page].height, before[page].height);
        std::string_view a = now[page].rgb(), b = before[page].rgb();
        size_t far = 0;
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            int d = std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
            sum += d;
            far += d > 24;
        }
        EXPECT_LE(far, a.size() / 1000) << "page " << page + 1 << ": samples far from before";
        EXPECT_LT(sum / static_cast<double>(a.size()), 0.5) << "page " << page + 1;
    }

    auto checked = platform::run_captured("qpdf", { "--check", dest.string() }, folder.path().string(), {});
    ASSERT_TRUE(std::holds_alternative<platform::CapturedRun>(checked)) << "qpdf is installed by scripts/setup";
    const auto& run = std::get<platform::CapturedRun>(checked);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

// A long deck of slides, each page different, as our own writer draws them.
std::string long_deck(int pages)
{
    pdf::PdfDocument document("deck");
    for (int i = 0; i < pages; ++i) {
        pdf::PageOps page { {}, std::nullopt, 297, 210 };
        float w = 841.89f, h = 595.28f;
        page.ops = { pdf::FillColour { { 0.93f, 0.95f, 1 } },
            pdf::FillPath { { { { 0, 0 }, { w, 0 }, { w, h }, { 0, h } } } }, pdf::FillColour { { 0.1f, 0.2f, 0.5f } },
            pdf::Text { 60, 500, 5, 36, "Slide " + std::to_string(i + 1) }, pdf::StrokeColour { { 0.8f, 0.2f, 0.1f } },
            pdf::LineWidth { 4 }, pdf::StrokePath { { { 60, 420 }, { 400, 420.0f - i % 50 }, { 780, 80 } }, false } };
        document.add_page(page);
    }
    return document.serialise();
}

TEST(LectureExport, CancelStopsWithinASecondWhilePagesRender)
{
    tn::testing::TempFolder folder;
    NoteContents note = lecture_note();
    // Far more page pictures than a second renders, each a page of its own.
    constexpr uint32_t count = 400;
    std::string pdf = long_deck(count);
    std::string key = "media/" + atomic::sha256_prefix16(pdf) + ".pdf";
    note.media = { { key, pdf } };
    auto& deck = std::get<note::PdfObject>(note.document.canvas.objects.readable.front());
    deck.media = key;
    deck.page_width = 2000;
    deck.masks.clear();
    deck.pages.clear();
    for (uint32_t page = 1; page <= count; ++page)
        deck.pages.push_back(page);
    deck.aspects.assign(count, deck.aspects.front());

    std::atomic<bool> cancelled { false };
    std::chrono::steady_clock::time_point cancelled_at;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancelled_at = std::chrono::steady_clock::now();
        cancelled = true;
    });
    fs::path dest = folder / "Lecture.pdf";
    Result<void> done
        = export_pdf({ { &note, "Lecture", std::nullopt } }, dest, true, false, {}, [&] { return cancelled.load(); });
    auto returned = std::chrono::steady_clock::now();
    canceller.join();
    ASSERT_TRUE(done.is_error());
    EXPECT_EQ(done.error().text(), "Export cancelled");
    EXPECT_LT(returned - cancelled_at, std::chrono::seconds(1));
    EXPECT_FALSE(fs::exists(dest)) << "a cancelled export writes nothing";
}

} // namespace
} // namespace tn::exporting
