// bench-stamp: lecture pages stamped page by page into a printed PDF. A
// generated lecture PDF of 300 slides (about 10 MB of vector content) goes
// onto 300 printed A4 sheets, one slide per sheet, so the lecture PDF is
// merged once and every slide becomes one form. Beside it, qpdf's own
// --underlay doing the same placement from the command line. Prints wall
// time, peak memory (each run in a child process of its own) and output
// size beside the sizes of the two inputs; judges nothing.
//
//   bench-stamp [pages]      (300 by default)

#include "src/media/media_registry.h"
#include "src/pdfstamp/stamp.h"
#include "support/lecture_pdf.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace tn;

// Pages of `width` × `height` whose content `draw(i)` gives; object 3 is Helvetica.
template<typename Draw>
std::string pages_pdf(size_t pages, const std::string& width, const std::string& height, Draw draw)
{
    std::vector<std::string> objects(3);
    std::string kids;
    for (size_t i = 0; i < pages; ++i) {
        size_t number = objects.size() + 1;
        kids += std::to_string(number) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> /Contents "
            + std::to_string(number + 1) + " 0 R >>");
        objects.push_back(testing::pdf_stream("", draw(i)));
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " /MediaBox [0 0 " + width
        + " " + height + "] >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    return testing::assemble_pdf(objects);
}

// About 33 KB of text and paths per slide, varied so it doesn't shrink to nothing.
std::string slide_content(size_t index)
{
    std::string ops = "BT /F1 36 Tf 60 480 Td (Lecture slide " + std::to_string(index + 1) + ") Tj ET\n";
    uint32_t seed = static_cast<uint32_t>(index * 2654435761u + 1);
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    while (ops.size() < 33000) {
        ops += "BT /F1 12 Tf " + std::to_string(next() % 640) + " " + std::to_string(next() % 460) + " Td (Point "
            + std::to_string(next() % 100000) + ") Tj ET\n";
        ops += std::to_string(next() % 720) + " " + std::to_string(next() % 540) + " m " + std::to_string(next() % 720)
            + " " + std::to_string(next() % 540) + " l S\n";
    }
    return ops;
}

struct Run {
    double seconds = 0;
    long peak_kib = 0;
    int status = -1;
};

template<typename Work>
Run in_child(Work work)
{
    auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0)
        std::_Exit(work());
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.peak_kib = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

double megabytes(uintmax_t bytes)
{
    return static_cast<double>(bytes) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    size_t pages = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 300;
    char pattern[] = "/tmp/tn-bench-stamp-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    fs::path folder = pattern;
    setenv("LOCALAPPDATA", (folder / "la").c_str(), 1);

    std::string lecture = pages_pdf(pages, "720", "540", slide_content);
    std::string printed = pages_pdf(pages, "595.5", "842.25",
        [](size_t i) { return "BT /F1 11 Tf 40 40 Td (My notes on sheet " + std::to_string(i + 1) + ") Tj ET\n"; });
    auto stored = media::store_media_bytes(lecture, "pdf");
    if (!stored) {
        std::fprintf(stderr, "bench-stamp: %s\n", stored.error().chain_text().c_str());
        return 1;
    }
    std::vector<app::Stamp> stamps;
    for (size_t i = 0; i < pages; ++i)
        stamps.push_back(
            app::Stamp { i, stored->key, static_cast<uint32_t>(i + 1), 40, 80, 714, 535.5, { 40, 40, 714, 1043 } });
    fs::path ours = folder / "stamped.pdf";
    fs::path lecture_file = folder / "lecture.pdf";
    fs::path printed_file = folder / "printed.pdf";
    std::ofstream(lecture_file, std::ios::binary) << lecture;
    std::ofstream(printed_file, std::ios::binary) << printed;

    Run stamp_run = in_child([&] {
        auto stamped = pdfstamp::stamp_lecture_pages(printed, stamps);
        if (!stamped) {
            std::fprintf(stderr, "bench-stamp: %s\n", stamped.error().text().c_str());
            return 1;
        }
        std::ofstream(ours, std::ios::binary) << *stamped;
        return 0;
    });
    fs::path peer = folder / "underlay.pdf";
    Run qpdf_run = in_child([&] {
        std::string pages_text = "1-" + std::to_string(pages);
        execlp("qpdf", "qpdf", printed_file.c_str(), "--underlay", lecture_file.c_str(), ("--to=" + pages_text).c_str(),
            ("--from=" + pages_text).c_str(), "--", peer.c_str(), static_cast<char*>(nullptr));
        return 127;
    });

    std::printf("inputs: lecture PDF %zu pages %.2f MB, printed PDF %zu sheets %.2f MB\n", pages,
        megabytes(lecture.size()), pages, megabytes(printed.size()));
    std::printf("stamp_lecture_pages: %.3f s, peak %.1f MB, output %.2f MB (exit %d)\n", stamp_run.seconds,
        stamp_run.peak_kib / 1024.0, stamp_run.status == 0 ? megabytes(fs::file_size(ours)) : 0.0, stamp_run.status);
    std::printf("qpdf --underlay:     %.3f s, peak %.1f MB, output %.2f MB (exit %d)\n", qpdf_run.seconds,
        qpdf_run.peak_kib / 1024.0, qpdf_run.status == 0 || qpdf_run.status == 3 ? megabytes(fs::file_size(peer)) : 0.0,
        qpdf_run.status);
    if (qpdf_run.seconds > 0 && qpdf_run.peak_kib > 0)
        std::printf("ratio ours / qpdf:   time %.2f, peak memory %.2f\n", stamp_run.seconds / qpdf_run.seconds,
            static_cast<double>(stamp_run.peak_kib) / static_cast<double>(qpdf_run.peak_kib));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return stamp_run.status;
}
