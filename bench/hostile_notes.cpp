// What notes crafted by someone else cost: each case runs in a child process
// of its own and prints its wall time and peak memory (the child's maximum
// resident set), beside a plain note read the same way.
//
//   bench_hostile_notes [objects]      (8000 by default, for the Markdown export)
//
// - load_note of a note whose note.json is 4 MB of deflate that inflates to
//   4 GiB, of one with 5,000 entries and of one with two note.json entries;
// - reading the notebook that holds them and searching it;
// - a tnmedia request of a 637-byte note claiming a 4 GiB medium, and a
//   16-byte range of a 100 MB deflated medium;
// - the Markdown export of a note of `objects` objects.

#include "../tests/support/crafted_notes.h"
#include "../tests/support/hand_zip.h"
#include "src/archive/zip_writer.h"
#include "src/export/export_markdown.h"
#include "src/media/media_key.h"
#include "src/media/media_protocol.h"
#include "src/media/media_registry.h"
#include "src/media/note_media_table.h"
#include "src/note/note_archive.h"
#include "src/note/note_save.h"
#include "src/notebook/notebook_folder.h"
#include "src/search/search_notes.h"
#include "src/state/app_paths.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace {

using namespace tn;
using namespace tn::testing;
namespace fs = std::filesystem;

std::string text_object(const std::string& id, double x, double y, const std::string& text)
{
    // The JSON is built by plain concatenation with no escaping, so id and text must hold no
    // quotes, backslashes or control characters.
    return R"({"type":"text","id":")" + id + R"(","x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y)
        + R"(,"z":0,"width":160,"blocks":[{"kind":"p","runs":[{"text":")" + text + R"("}]}]})";
}

void write_file(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs `work` in a child; prints its time and peak resident memory.
void measure(const char* label, const std::function<std::string()>& work)
{
    // Flushing before fork stops text still in the stdout buffer from being printed a second time
    // by the child.
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        // Timing starts inside the child, after fork, so only work itself is measured.
        auto start = std::chrono::steady_clock::now();
        std::string outcome = work();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        // ru_maxrss is in KiB on Linux, so dividing by 1024 gives the MB column. If work crashes
        // or the child is killed, this line is never printed, but the parent still moves on.
        std::printf("%-44s %9.1f ms %8.1f MB peak  %s\n", label, ms, usage.ru_maxrss / 1024.0, outcome.c_str());
        std::fflush(stdout);
        // _exit keeps the child from returning into main's loop and running the later cases a
        // second time.
        _exit(0);
    }
    int status = 0;
    // The parent waits for each child, so cases run one at a time and their lines come out in
    // order.
    waitpid(child, &status, 0);
}

std::string outcome(const Result<note::NotePayload>& loaded)
{
    // Result converts to true on success. Error text is cut to 70 characters so each case stays on
    // one output line.
    return loaded ? std::string("opened") : "refused: " + loaded.error().text().substr(0, 70);
}

std::string many_objects(int count)
{
    // The fixed seed 11 makes every run generate the same note, so timings are comparable.
    std::mt19937 random(11);
    std::string objects;
    const char* colours[] = { "#d33", "#36c", "#2a2" };
    for (int i = 0; i < count; ++i) {
        // x falls in 0..3999 and y in 0..39999.
        double x = random() % 4000, y = random() % 40000;
        std::string id = std::to_string(i);
        std::string object;
        // Of every five objects, two are text, one a stroke, one an image and one a shape or
        // arrow. In the default case i % 5 is 4, and i % 2 then alternates: i = 4 gives a
        // rectangle shape, i = 9 an arrow.
        switch (i % 5) {
        case 0:
        case 1:
            object = text_object("t_" + id, x, y, "Paragraph " + id + " about cells and membranes");
            break;
        case 2:
            object = R"({"type":"drawing","id":"d_)" + id + R"(","x":)" + std::to_string(x) + R"(,"y":)"
                + std::to_string(y) + R"(,"z":0,"item":{"kind":"stroke","color":")" + colours[i % 3]
                + R"(","width":2,"points":[[0,0,0.5],[30,12,0.5],[60,4,0.5]]}})";
            break;
        case 3:
            object = R"({"type":"image","id":"i_)" + id + R"(","x":)" + std::to_string(x) + R"(,"y":)"
                + std::to_string(y) + R"(,"z":0,"media":"media/0123456789abcdef.png","width":120,"height":90})";
            break;
        default:
            object = R"({"type":"drawing","id":"a_)" + id + R"(","x":)" + std::to_string(x) + R"(,"y":)"
                + std::to_string(y)
                + (i % 2
                        ? R"(,"z":0,"item":{"kind":"arrow","color":"#000","width":2,"tail":[0,0],"head":[80,40],)"
                          R"("c1":[20,10],"c2":[60,30]}})"
                        : R"(,"z":0,"item":{"kind":"shape","shape":"rect","w":300,"h":200,"width":2,"color":"#333"}})");
            break;
        }
        // Objects are joined with commas and no brackets, ready to go inside the objects array
        // that note_json_with wraps.
        objects += (objects.empty() ? "" : ",") + object;
    }
    return objects;
}

} // namespace

int main(int argc, char** argv)
{
    int objects = argc > 1 ? std::atoi(argv[1]) : 8000;
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
    char pattern[] = "/tmp/tn-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    fs::path root = pattern;
    // These variables are pointed at folders under the temp root, so anything that derives its
    // folders from them stays inside it and is removed at the end.
    for (const char* name : { "APPDATA", "LOCALAPPDATA", "USERPROFILE" }) {
        fs::create_directories(root / name);
        setenv(name, (root / name).c_str(), 1);
    }
    fs::path notebook = root / "Notebook";
    fs::create_directories(notebook);
    (void)notebook::ensure_notebook_data(notebook);

    // One stored note.json entry is reused by the plain, many-entry and twice notes, so the notes
    // differ only in what is crafted.
    HandEntry plain_json = HandEntry::stored("note.json", note_json_with(text_object("t_1", 0, 0, "lighthouse")));
    write_file(notebook / "Plain.note", hand_zip({ plain_json }));
    Bomb bomb = deflate_bomb(' ', kMiB, 4096);
    // Method 8 is ZIP's deflate. The entry carries the bomb's CRC and inflated size as declared,
    // so it looks consistent from the outside.
    write_file(notebook / "Bomb.note", hand_zip({ HandEntry { "note.json", bomb.stream, 8, bomb.crc, bomb.size } }));
    std::vector<HandEntry> many { plain_json };
    // The plain note.json plus 4,999 one-byte entries make the 5,000 entries.
    for (int i = 1; i < 5000; ++i)
        many.push_back(HandEntry::stored("other/" + std::to_string(i), "x"));
    write_file(notebook / "Entries.note", hand_zip(many));
    write_file(notebook / "Twice.note", hand_zip({ plain_json, plain_json }));

    std::printf("Notes crafted by someone else (%.1f MB bomb inflating to %.0f MB)\n", bomb.stream.size() / 1e6,
        bomb.size / 1e6);
    for (const char* name : { "Plain", "Bomb", "Entries", "Twice" }) {
        std::string path = (notebook / (std::string(name) + ".note")).string();
        // path is captured by value, so the closure does not depend on the loop's temporaries.
        measure((std::string("load_note ") + name).c_str(), [path] { return outcome(note::load_note(path)); });
    }
    // The paths are resolved only after the environment was redirected, so they point under the
    // temp root.
    state::AppState paths = state::app_paths();
    measure("read_notebook + search_notes (all four)", [&] {
        auto view = notebook::read_notebook(notebook);
        auto hits = search::search_notes(paths, { HomeItem { HomeNotebook { notebook.string() } } }, "lighthouse");
        return std::to_string(view ? view->notes.size() : 0) + " listed, " + std::to_string(hits ? hits->size() : 0)
            + " hit(s)";
    });

    // A 637-byte note claiming a 4 GiB medium, and a 100 MB deflated one.
    const std::string claimed = "media/00000000000000aa.png";
    HandEntry lying = HandEntry::stored(claimed, "0123456789");
    // 4 << 30 is 4,294,967,296 bytes, a 4 GiB declared size, while only the 10 bytes "0123456789"
    // are stored.
    lying.declared_size = uint64_t { 4 } << 30;
    fs::path claim_note = root / "Claim.note";
    write_file(claim_note, hand_zip({ plain_json, lying }));
    // The 100 MiB of random bytes hardly compress, so the deflated entry stays about as large as
    // the medium.
    std::string medium = random_bytes(100 * kMiB, 7);
    // The key is derived from the bytes themselves. Later, substr(6) drops its leading "media/",
    // just as it does for claimed.
    const std::string key = media::media_key_for_bytes(medium, "bin");
    fs::path deflated_note = root / "Deflated.note";
    {
        auto writer = archive::ZipWriter::create(deflated_note).release_value();
        std::string document = note_json_with("");
        (void)writer->begin_entry("note.json", archive::ZipWriter::Method::Deflate, 6, document.size());
        (void)writer->write(document.data(), document.size());
        (void)writer->end_entry();
        (void)writer->begin_entry(key, archive::ZipWriter::Method::Deflate, 1, medium.size());
        (void)writer->write(medium.data(), medium.size());
        (void)writer->end_entry();
        (void)writer->finish();
    }
    // Releasing the 100 MiB string keeps the forked children from starting with it in their
    // address space.
    medium = std::string();
    std::printf("\nMedia (claim note %ju bytes)\n", static_cast<uintmax_t>(fs::file_size(claim_note)));
    measure("tnmedia GET of the 4 GiB claim", [&] {
        (void)media::read_note_full(claim_note.string());
        return "status " + std::to_string(media::media_protocol("/" + claimed.substr(6), std::nullopt, false).status);
    });
    measure("tnmedia bytes=0-15 of a 100 MB deflated medium", [&] {
        (void)media::read_note_full(deflated_note.string()); // registration hashes it once
        // This second clock times the range request alone. measure's own time also includes
        // reading and registering the note.
        auto start = std::chrono::steady_clock::now();
        auto answer = media::media_protocol("/" + key.substr(6), std::string("bytes=0-15"), false);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // 96 bytes holds the formatted line; snprintf would cut anything longer rather than
        // overflow.
        char line[96];
        std::snprintf(line, sizeof line, "status %d, %zu bytes, the request alone %.1f ms", answer.status,
            answer.body.size(), ms);
        return std::string(line);
    });

    std::printf("\nMarkdown export\n");
    // The document is parsed once in the parent, so the export child measures only
    // export_markdown.
    auto document = note::read_note_document(note_json_with(many_objects(objects)));
    if (!document)
        return 1;
    // The media map is empty, so the image objects name a medium that is not present.
    exporting::NoteContents contents { document.release_value(), {} };
    measure(("export_markdown of " + std::to_string(objects) + " objects").c_str(), [&] {
        auto text = exporting::export_markdown(contents, "Many", {});
        return std::to_string(text ? text->size() : 0) + " bytes";
    });
    // Removes every crafted note, the notebook and the redirected app folders.
    fs::remove_all(root);
    return 0;
}
