// The native export of a lecture note: a generated landscape slide PDF in one
// PDF object (so the note paginates the slide way) with a pen stroke on every
// slide, exported by the built-in writer, beside qpdf copying the same pages
// (the floor for carrying vector pages over). Prints wall time, output size
// and peak memory of both; each runs in a child process of its own so that
// its peak memory is its own.
//
//   bench_export_lecture_pdf [pages]      (300 by default)

#include "src/export/export_pdf.h"
#include "src/export/pdf/pdf_document.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace tn;

// Each page's drawing is in points, 841.89 by 595.28. That is landscape A4, and 297 by 210
// millimetres at 72/25.4 points per millimetre gives the same sizes. So the two numbers passed to
// PageOps match the drawn area.
std::string lecture_pdf(int pages)
{
    pdf::PdfDocument document("lecture");
    for (int i = 0; i < pages; ++i) {
        pdf::PageOps page { {}, std::nullopt, 297, 210 };
        float w = 841.89f, h = 595.28f;
        // Order matters: the first fill colour paints a full-page background before anything else.
        // The second fill colour then applies to the title text. The stroke colour and width are
        // set before the one open, three-point pen-like line they style.
        page.ops = { pdf::FillColour { { 0.93f, 0.95f, 1 } },
            pdf::FillPath { { { { 0, 0 }, { w, 0 }, { w, h }, { 0, h } } } }, pdf::FillColour { { 0.1f, 0.2f, 0.5f } },
            pdf::Text { 60, 500, 5, 36, "Lecture slide " + std::to_string(i + 1) },
            pdf::StrokeColour { { 0.8f, 0.2f, 0.1f } }, pdf::LineWidth { 4 },
            pdf::StrokePath { { { 60, 420 }, { 400, 420 }, { 780, 80 } }, false } };
        // Eight bullet lines, 36 points apart, run from y 380 down to 380 - 7*36 = 128, so all
        // stay above the page's bottom edge.
        for (int line = 0; line < 8; ++line)
            page.ops.push_back(pdf::Text { 80, 380.0f - line * 36, 4, 20, "Point number " + std::to_string(line + 1) });
        document.add_page(page);
    }
    // The whole file comes back as one in-memory string. main both writes it to disk for qpdf and
    // hands it to the note as its medium.
    return document.serialise();
}

exporting::NoteContents lecture_note(int pages, const std::string& pdf)
{
    note::PdfObject deck;
    deck.id = "deck";
    deck.media = "media/0123456789abcdef.pdf";
    deck.layout = "stack";
    deck.page_width = 1000;
    deck.gap = 14;
    exporting::NoteContents contents;
    // The stacked deck is 1000 units wide, and each page's aspect is 595.28/841.89 ≈ 0.707. So
    // each slide is about 707.1 units tall, and slides follow one another with the 14-unit gap.
    double slide_height = 1000 * 595.28 / 841.89;
    for (int i = 0; i < pages; ++i) {
        deck.pages.push_back(static_cast<uint32_t>(i + 1));
        deck.aspects.push_back(595.28 / 841.89);
    }
    contents.document.canvas.kept.set("page_orientation", json::Value(std::string("landscape")));
    contents.document.canvas.objects.readable.push_back(deck);
    for (int i = 0; i < pages; ++i) {
        note::DrawingObject pen;
        pen.id = "pen" + std::to_string(i);
        pen.x = 200;
        // Pen i sits at i*(707.1 + 14) + 300. For example, pen 1 is at about 1021.1, which is 300
        // units below the top of the second slide. This holds when the stack starts at y 0, so
        // each slide gets its own stroke.
        pen.y = i * (slide_height + 14) + 300;
        pen.z = 1;
        pen.item
            = note::Stroke { { { 0, 0 }, { 60, 30 }, { 120, -10 }, { 200, 40 } }, 4, "#cc2200", false, {}, {}, {} };
        contents.document.canvas.objects.readable.push_back(pen);
    }
    // The media map is keyed by exactly the path the deck names, which is how the exporter finds
    // the PDF bytes for the deck.
    contents.media[deck.media] = pdf;
    return contents;
}

// seconds is measured in the parent, so it includes fork and wait. peak_kib is the child's
// ru_maxrss, which Linux reports in KiB. status is the exit code, or -1 when the child did not
// exit normally, for example when killed by a signal.
struct Run {
    double seconds = 0;
    long peak_kib = 0;
    int status = 0;
};

template<typename Body>
Run in_child(Body body)
{
    // The clock starts before fork, so process creation counts toward the reported wall time.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    // The child leaves through _exit with body's return value as its code. It never returns into
    // main, so it cannot go on to run the other benchmark or delete the shared folder.
    if (pid == 0)
        _exit(body());
    int status = 0;
    rusage usage {};
    // wait4 fills in the child's own resource usage, which is how its peak memory is kept apart
    // from the parent's.
    wait4(pid, &status, 0, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return { seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1 };
}

} // namespace

int main(int argc, char** argv)
{
    // atoi turns a non-numeric argument into 0, which builds an empty document.
    int pages = argc > 1 ? std::atoi(argv[1]) : 300;
    // Adding the process id to the folder name keeps two concurrent runs from writing over each
    // other's files.
    std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("tn-bench-export-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The PDF is generated once in the parent, so neither timed child pays for building it.
    std::string pdf = lecture_pdf(pages);
    std::ofstream(folder / "lecture.pdf", std::ios::binary) << pdf;

    Run native = in_child([&] {
        exporting::NoteContents note = lecture_note(pages, pdf);
        auto done = exporting::export_pdf({ { &note, "lecture", std::nullopt } }, folder / "native.pdf", true, false);
        if (done.is_error())
            std::fprintf(stderr, "%s\n", done.error().text().c_str());
        return done.is_ok() ? 0 : 1;
    });
    // The range "1-N" asks qpdf for every page, in order.
    std::string range = "1-" + std::to_string(pages);
    Run copy = in_child([&] {
        // On success, execlp replaces the child with qpdf, and qpdf's exit code becomes the
        // status. It returns only on failure, and 127 then follows the shell's convention for a
        // command that could not be run.
        execlp("qpdf", "qpdf", "--empty", "--pages", (folder / "lecture.pdf").c_str(), range.c_str(), "--",
            (folder / "copy.pdf").c_str(), static_cast<char*>(nullptr));
        return 127;
    });

    // A missing file reports 0 MiB rather than throwing, for instance when one side failed and
    // wrote nothing.
    auto size_of = [&](const char* name) {
        std::error_code error;
        auto size = std::filesystem::file_size(folder / name, error);
        return error ? 0.0 : static_cast<double>(size) / 1024 / 1024;
    };
    std::printf("lecture PDF: %d landscape pages, %.2f MiB\n", pages, size_of("lecture.pdf"));
    std::printf("%-28s %10s %12s %14s %7s\n", "", "wall s", "output MiB", "peak RSS MiB", "status");
    std::printf("%-28s %10.2f %12.2f %14.1f %7d\n", "native export (rasterised)", native.seconds, size_of("native.pdf"),
        native.peak_kib / 1024.0, native.status);
    std::printf("%-28s %10.2f %12.2f %14.1f %7d\n", "qpdf page copy (vector)", copy.seconds, size_of("copy.pdf"),
        copy.peak_kib / 1024.0, copy.status);
    // The folder is removed only after both output sizes have been read.
    std::filesystem::remove_all(folder);
    // The benchmark fails if either child did not exit with 0.
    return native.status == 0 && copy.status == 0 ? 0 : 1;
}
