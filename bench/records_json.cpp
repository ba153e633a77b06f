// Read and pretty-write throughput of note.json on a generated note of about
// 30 MB: text windows with formatted runs, pen strokes with pressure, PDF
// objects with masks, pictures, and one object that does not read.
//
// Prints MB/s (1 MB = 10^6 bytes) for: the parsed-value reader alone, the
// whole document reader, and the pretty writer. The best of a few rounds is
// shown, so a busy machine shows its quiet moments.

#include "records/json/reader.h"
#include "records/note/document.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using namespace tn;

// A 64-bit linear congruential generator with Knuth's MMIX constants and a fixed seed of 42, so
// every run generates the same note.
class Numbers {
public:
    double next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits divided by 2^53 give a double in [0, 1), with every value exactly
        // representable.
        return static_cast<double>(m_state >> 11) / static_cast<double>(1ull << 53);
    }

private:
    uint64_t m_state = 42;
};

note::TextObject text_object(Numbers& numbers, size_t index)
{
    note::TextObject object;
    object.id = "t_" + std::to_string(index);
    object.x = numbers.next() * 4000;
    object.y = numbers.next() * 20000;
    // z cycles through 0..49, so many objects share each layer.
    object.z = static_cast<int32_t>(index % 50);
    object.width = 320;
    object.kept.set("fit_width", true);
    // Three paragraphs with indents 0, 1 and 2, where only the middle one is bulleted. Each has
    // four runs: run 1 is bold, run 2 is coloured, and sizes run from 11 to 14.
    for (int p = 0; p < 3; ++p) {
        note::Paragraph paragraph;
        paragraph.indent = static_cast<uint8_t>(p);
        if (p == 1)
            paragraph.bullet = "disc";
        for (int r = 0; r < 4; ++r) {
            note::Run run;
            run.text
                = "Lecture notes, week " + std::to_string(index % 14) + ": \"entropy\" — Δ S ≥ 0 / reversible\tcase";
            run.b = r == 1;
            run.size = 11 + r;
            if (r == 2)
                run.color = "#1f6feb";
            paragraph.runs.push_back(std::move(run));
        }
        object.blocks.push_back(std::move(paragraph));
    }
    return object;
}

note::DrawingObject stroke_object(Numbers& numbers, size_t index)
{
    note::DrawingObject object;
    object.id = "d_" + std::to_string(index);
    object.x = numbers.next() * 4000;
    object.y = numbers.next() * 20000;
    note::Stroke stroke;
    stroke.width = 2.5;
    stroke.color = "#222222";
    // 120 points, each with a pressure value, so points and pressure always have the same length.
    for (int i = 0; i < 120; ++i) {
        stroke.points.push_back({ numbers.next() * 300, numbers.next() * 300 });
        stroke.pressure.push_back(numbers.next());
    }
    object.item = std::move(stroke);
    return object;
}

note::PdfObject pdf_object(Numbers& numbers, size_t index)
{
    note::PdfObject object;
    object.id = "p_" + std::to_string(index);
    object.x = numbers.next() * 4000;
    object.y = numbers.next() * 20000;
    object.media = "media/00000000000000aa.pdf";
    object.layout = "stack";
    object.page_width = 620;
    // Twelve pages, each with one mask and the same aspect.
    for (uint32_t page = 1; page <= 12; ++page) {
        object.pages.push_back(page);
        object.aspects.push_back(1.294);
        object.masks.push_back({ page, 0.45, 0.94, 0.1, 0.04, "#ffffff" });
    }
    object.numbering = "custom";
    return object;
}

note::NoteDocument generate(size_t target_bytes)
{
    note::NoteDocument document = note::new_note_document().document;
    document.canvas.paper = "grid";
    Numbers numbers;
    size_t index = 0;
    // The whole document is written out again to measure its size before each batch of 500
    // objects. The result therefore passes target_bytes by up to one batch, and only a handful of
    // full writes are needed.
    while (note::note_json_writer(document).size() < target_bytes) {
        for (int batch = 0; batch < 500; ++batch, ++index) {
            // index % 4 rotates text, stroke, PDF and image, so each kind makes up a quarter of
            // the objects.
            switch (index % 4) {
            case 0:
                document.canvas.objects.readable.push_back(text_object(numbers, index));
                break;
            case 1:
                document.canvas.objects.readable.push_back(stroke_object(numbers, index));
                break;
            case 2:
                document.canvas.objects.readable.push_back(pdf_object(numbers, index));
                break;
            default: {
                note::ImageObject image;
                image.id = "i_" + std::to_string(index);
                image.media = "media/00000000000000bb.png";
                image.width = 400;
                image.height = 300;
                document.canvas.objects.readable.push_back(std::move(image));
            }
            }
        }
    }
    // One object the reader cannot read is kept after the loop, so the round trip must carry it
    // over untouched. The dereference relies on this fixed literal parsing.
    document.canvas.objects.unreadable.push_back(*json::parse(R"({"type":"sticker","id":"s"})"));
    return document;
}

template<typename Step>
double best_seconds(int rounds, Step&& step)
{
    // Starting from 1e9 means zero rounds would report 1e9 seconds.
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        step();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main()
{
    // One serialised text is the input to every measurement below, and the reference for the round
    // trip.
    std::string text = note::note_json_writer(generate(30'000'000));
    double megabytes = static_cast<double>(text.size()) / 1e6;
    std::printf("note.json: %.1f MB\n", megabytes);

    bool ok = true;
    // ok gathers every round's success, so any single failure marks the run.
    double parse = best_seconds(5, [&] { ok &= json::parse(text).is_ok(); });
    note::NoteDocument document;
    double read = best_seconds(5, [&] {
        auto read = note::read_note_document(text);
        ok &= read.is_ok();
        if (read.is_ok())
            document = read.release_value();
    });
    std::string written;
    double write = best_seconds(5, [&] { written = note::note_json_writer(document); });
    // The written text must equal the read text byte for byte, which checks that reading and
    // writing lose nothing, including the unreadable object.
    ok &= written == text;

    // MB/s is the text size over the best round. For example, 30 MB in a best round of 0.15 s
    // shows 200.0.
    std::printf("parse to value: %8.1f MB/s\n", megabytes / parse);
    std::printf("read document:  %8.1f MB/s\n", megabytes / read);
    std::printf("pretty write:   %8.1f MB/s\n", megabytes / write);
    if (!ok) {
        std::printf("round trip FAILED\n");
        return 1;
    }
    return 0;
}
