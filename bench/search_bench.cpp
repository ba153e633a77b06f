// Search across notes: a cold search_global (no index files), a warm one
// (nothing changed, after the PDF index job the cold search started has
// ended) and a plain scan of the same notes (every archive opened, its text
// and cached PDF text built and matched), in milliseconds.
//
//   bench_search_bench [notes]      (2000 by default, in 20 notebooks)
//
// One note in 25, and page 4 of one PDF in 50, hold the rare query word.

#include "records/app/search_index.h"
#include "records/json/reader.h"
#include "src/atomic/atomic_write.h"
#include "src/atomic/sha256.h"
#include "src/commands/dispatcher.h"
#include "src/commands/registry.h"
#include "src/naming/text_case.h"
#include "src/note/note_archive.h"
#include "src/runtime/runtime.h"
#include "src/search/note_text.h"
#include "src/search/pdf_index.h"
#include "src/search/pdf_text_cache.h"
#include "src/state/app_paths.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tn;
namespace fs = std::filesystem;

// Notes are spread round-robin over 20 notebooks, and every PDF object shows 5 pages.
constexpr int kNotebooks = 20;
constexpr int kPdfPages = 5;
// "membrane" is in the vocabulary, so nearly every note holds it. "ribosome" is added only to
// chosen notes and pages, so it decides the hits.
const char* const kQuery = "ribosome membrane";

const std::vector<std::string>& vocabulary()
{
    // Built once, on first use, and shared by every call.
    static const std::vector<std::string> words { "cell", "membrane", "protein", "energy", "enzyme", "nucleus", "gene",
        "transport", "signal", "tissue", "organ", "molecule", "lipid", "acid", "carbon", "oxygen", "water", "light",
        "plant", "animal", "bacteria", "virus", "immune", "blood", "heart", "neuron", "brain", "muscle", "bone",
        "hormone", "growth", "division", "mitosis", "meiosis", "evolution", "species", "habitat", "climate" };
    return words;
}

std::string sentence_text(std::mt19937& random, size_t bytes)
{
    std::string text;
    // Whole words are appended until the text reaches bytes, so it may run over by one word. About
    // one word in nine ends a sentence.
    while (text.size() < bytes) {
        text += vocabulary()[random() % vocabulary().size()];
        text += random() % 9 == 0 ? ". " : " ";
    }
    return text;
}

std::string text_object(const std::string& text, int id)
{
    // Plain concatenation with no escaping is enough here, because the vocabulary is lowercase
    // letters and spaces only.
    return R"({"type":"text","id":"t_)" + std::to_string(id)
        + R"(","x":0,"y":0,"z":0,"width":400,"blocks":[{"kind":"p","runs":[{"text":")" + text + R"("}]}]})";
}

std::string pdf_object(const std::string& key)
{
    std::string pages, aspects;
    // Builds "1,2,3,4,5" and five matching aspects, so pages and aspects have the same length.
    for (int page = 1; page <= kPdfPages; ++page) {
        pages += (page > 1 ? "," : "") + std::to_string(page);
        aspects += std::string(page > 1 ? "," : "") + "1.294";
    }
    return R"({"type":"pdf","id":"p_1","x":0,"y":0,"z":0,"media":")" + key + R"(","pages":[)" + pages
        + R"(],"aspects":[)" + aspects + R"(],"layout":"vertical","pageWidth":600})";
}

// Notes in notebooks nb00..nb19 under `root`; every tenth shows a PDF whose
// page texts are cached beforehand. Answers home.json's text.
std::string write_notes(const fs::path& root, int count)
{
    std::mt19937 random(12345);
    std::string items;
    for (int book = 0; book < kNotebooks; ++book) {
        char name[8];
        // "nb00" to "nb19" fit, with the terminator, in 8 bytes.
        std::snprintf(name, sizeof name, "nb%02d", book);
        fs::create_directories(root / name);
        items += std::string(items.empty() ? "" : ",") + R"({"kind":"notebook","path":")" + (root / name).string()
            + "\"}";
    }
    for (int i = 0; i < count; ++i) {
        char name[32];
        // Note i goes to notebook i % 20. Four digits cover the default 2000 notes, and larger
        // counts just take more digits.
        std::snprintf(name, sizeof name, "nb%02d/note %04d.note", i % kNotebooks, i);
        // A word few notes hold, so hits are a small share as in real use.
        std::string rare = i % 25 == 3 ? " ribosome" : "";
        // Two text objects of about 1000 bytes each, with the rare word only at the end of the
        // second.
        std::string objects
            = text_object(sentence_text(random, 1000), 1) + "," + text_object(sentence_text(random, 1000) + rare, 2);
        std::map<std::string, std::string> media;
        // Every tenth note gets a PDF, and among those, every fiftieth puts the rare word on page
        // 4. These never overlap with i % 25 == 3, so with 2000 notes that is 80 text hits plus 40
        // PDF hits.
        if (i % 10 == 0) {
            // The PDF bytes are a short synthetic string, unique per note, so each note gets its
            // own key from the hash prefix.
            std::string pdf = "%PDF-1.4 synthetic " + std::to_string(i);
            std::string key = "media/" + atomic::sha256_prefix16(pdf) + ".pdf";
            app::PageTexts pages;
            for (uint32_t page = 1; page <= kPdfPages; ++page)
                pages[page] = sentence_text(random, 600) + (i % 50 == 0 && page == 4 ? " ribosome" : "");
            // The page texts are written straight to the cache path derived from the key, so
            // search finds them without reading the PDF. The dereference relies on a path being
            // available for this key.
            fs::path cache = *search::pdf_text_cache_path(key);
            fs::create_directories(cache.parent_path());
            std::ofstream(cache, std::ios::binary) << app::write_page_texts_compact(pages);
            media[key] = pdf;
            objects += "," + pdf_object(key);
        }
        std::string json = R"({"format":"tessarine-note","version":1,"meta":{"created":"2025-01-31T09:05:07.250Z",)"
                           R"("modified":"2025-01-31T09:05:07.250Z","app_version":"1.3.28"},"canvas":{"objects":[)"
            + objects + "]}}";
        // .value() relies on the archive always building.
        std::ofstream(root / name, std::ios::binary) << note::build_note_archive(json, media).value();
    }
    // The home listing names all 20 notebooks, which is what search_global goes through.
    return R"({"version":1,"items":[)" + items + "]}";
}

double elapsed_ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One search_global through the real dispatcher; answers the number of hits.
size_t run_search(commands::Dispatcher& dispatcher)
{
    // These locals are captured by reference in the responder, which may be called from another
    // thread. The wait below keeps them alive until it has answered.
    std::mutex mutex;
    std::condition_variable done;
    std::optional<commands::Answer> answer;
    auto responder = std::make_shared<commands::Responder>([&](const commands::Answer& a) {
        std::scoped_lock lock(mutex);
        answer = a;
        done.notify_all();
    });
    auto body = json::parse(std::string(R"({"query":")") + kQuery + "\"}");
    dispatcher.handle(
        commands::Request { "search_global", body.release_value(), commands::Sender::app_page(), responder });
    std::unique_lock lock(mutex);
    // The predicate covers both an answer that arrives before the wait begins and spurious
    // wakeups.
    done.wait(lock, [&] { return answer.has_value(); });
    if (!answer->ok) {
        std::fprintf(stderr, "search failed: %s\n", answer->json.c_str());
        // Any failed search ends the benchmark, since its timings would mean nothing.
        std::exit(1);
    }
    auto hits = json::parse(answer->json);
    // The hit count is the length of the answer's JSON array, or 0 if it does not parse.
    return hits ? hits.value().as_array().size() : 0;
}

// What a search would do without an index: open every note.
size_t plain_scan(const fs::path& root)
{
    // Both query words must appear somewhere in the note's file name, its text or its cached PDF
    // pages for a hit, matching search_global's query.
    std::vector<std::string> words { "ribosome", "membrane" };
    size_t hits = 0;
    for (const auto& book : fs::directory_iterator(root)) {
        if (!book.is_directory())
            continue;
        for (const auto& entry : fs::directory_iterator(book.path())) {
            if (entry.path().extension() != ".note")
                continue;
            // A note whose document does not read is skipped rather than counted.
            auto document = note::read_note_json(entry.path());
            if (!document)
                continue;
            // The file stem joins the haystack so that a match in a note's name counts too.
            std::string haystack = entry.path().stem().string() + " "
                + search::note_plain_text(document.value().canvas.objects.readable);
            for (const note::CanvasObject& object : document.value().canvas.objects.readable) {
                const auto* pdf = std::get_if<note::PdfObject>(&object);
                if (!pdf)
                    continue;
                auto cache = search::pdf_text_cache_path(pdf->media);
                // A key with no cache path is turned into an error, so it is skipped just like a
                // missing cache file.
                auto bytes = cache ? atomic::read_file_bytes(*cache)
                                   : atomic::FileResult<std::string>(atomic::FileError("none"));
                if (!bytes)
                    continue;
                if (auto pages = app::read_page_texts(bytes.value())) {
                    for (const auto& [page, text] : pages.value())
                        haystack += " " + text;
                }
            }
            // Lowercasing the whole haystack makes the match case-insensitive, including non-ASCII
            // letters.
            haystack = naming::unicode_lower(haystack);
            bool all = true;
            for (const std::string& word : words)
                all = all && haystack.find(word) != std::string::npos;
            hits += all ? 1 : 0;
        }
    }
    return hits;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for a non-numeric argument, which then falls into the usage message.
    int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (count <= 0) {
        std::fputs("usage: bench_search_bench [notes]\n", stderr);
        return 2;
    }
    char pattern[] = "/tmp/tn-search-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    fs::path root = pattern;
    // App data, local data and the profile are all redirected under the temp root, so the index
    // files and caches start empty and are removed afterwards.
    setenv("APPDATA", (root / "ad").c_str(), 1);
    setenv("LOCALAPPDATA", (root / "la").c_str(), 1);
    setenv("USERPROFILE", (root / "up").c_str(), 1);

    commands::Services services;
    services.app_state = state::app_paths();
    (void)state::ensure_app_dirs(services.app_state);
    std::string home = write_notes(root / "notes", count);
    // The home listing is written to the path the dispatcher's services read.
    std::ofstream(services.app_state.home) << home;
    commands::Dispatcher dispatcher(
        commands::Registry::with_all_commands().release_value(), services, runtime::Runtime::process());
    std::printf("%d notes in %d notebooks, query \"%s\"\n", count, kNotebooks, kQuery);

    auto start = std::chrono::steady_clock::now();
    // The first search finds no index files, so its time includes the cold work.
    size_t cold_hits = run_search(dispatcher);
    std::printf("cold search_global: %.1f ms (%zu hits)\n", elapsed_ms(start), cold_hits);

    // Polling every 20 ms until the PDF index job started by the cold search has ended keeps that
    // job from overlapping the warm timing.
    while (search::pdf_index_gate().running())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    start = std::chrono::steady_clock::now();
    size_t warm_hits = run_search(dispatcher);
    std::printf("warm search_global: %.1f ms (%zu hits)\n", elapsed_ms(start), warm_hits);

    start = std::chrono::steady_clock::now();
    size_t scan_hits = plain_scan(root / "notes");
    std::printf("plain scan: %.1f ms (%zu hits)\n", elapsed_ms(start), scan_hits);

    std::error_code ignored;
    fs::remove_all(root, ignored);
    std::fflush(stdout);
    // _exit ends the process without running destructors, which is why stdout is flushed just
    // before it.
    _exit(0);
}
