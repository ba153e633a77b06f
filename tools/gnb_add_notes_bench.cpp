// Time per note of adding 50 unchanged 5 MiB notes to the AI notebook: the
// note's hash is all the work (no export, nothing sent). The page is the
// tests' stand-in and pauses pass in virtual time, so the figure is ours alone.

#include "chat_model/fake_clock.h"
#include "gnotebook/fake_notebook_page.h"
#include "src/gnotebook/record.h"
#include "src/gnotebook/uploads.h"
#include "support/temp_folder.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>

using namespace tn;

int main()
{
    testing::TempFolder folder;
    // LOCALAPPDATA points inside the temporary folder for the run, so the record written below
    // lands there.
    testing::ScopedEnv local("LOCALAPPDATA", (folder.path() / "la").string());
    testing::InstalledFakeViews fake;
    (void)fake.views->create(testing::view_spec("ask-notebook", "https://notebooklm.google.com/notebook/nb1"));
    testing::FakeNotebookPage page;
    fake.views->set_page(page.handler());
    chat_model::ScopedClock clock(std::make_shared<testing::FakeClock>());

    constexpr size_t kNotes = 50;
    // 5u << 20 is 5,242,880 bytes, which is 5 MiB.
    constexpr size_t kSize = 5u << 20;
    // The fixed seed makes every run write the same notes. Each byte keeps the low 8 bits of one
    // 64-bit draw.
    std::mt19937_64 random(7);
    gnotebook::Manifest record;
    std::vector<std::string> notes;
    for (size_t i = 0; i < kNotes; ++i) {
        std::string bytes(kSize, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        std::filesystem::path note = folder.path() / "Physics" / ("Lecture " + std::to_string(i) + ".note");
        std::filesystem::create_directories(note.parent_path());
        std::ofstream(note, std::ios::binary) << bytes;
        std::string name = "Physics - Lecture " + std::to_string(i) + ".pdf";
        // The record holds each name's current SHA-256, and the page already lists the name, so
        // gnb_add_notes should find every note unchanged.
        record.files[name] = gnotebook::file_sha256_hex(note).value();
        page.sources.push_back(name);
        notes.push_back(note.string());
    }
    gnotebook::write_gnb_record("nb1", record);

    // This exporter only returns an error, so no export can add to the measured time.
    auto never = [](const std::string&) -> Result<gnotebook::ExportedNote> { return Error("exported"); };
    auto start = std::chrono::steady_clock::now();
    auto result = gnotebook::gnb_add_notes(nullptr, notes, never);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The run succeeds only when all 50 notes are counted as skipped.
    if (!result || result->skipped != kNotes) {
        std::fprintf(stderr, "unexpected: %s\n", result ? "not all skipped" : result.error().text().c_str());
        return 1;
    }
    // The throughput is 250 MiB divided by the seconds; for example, 0.5 s prints 10 ms per note
    // and 500 MiB/s.
    std::printf("gnb_add_notes: %zu unchanged notes of %zu MiB in %.3f s, %.2f ms per note (%.0f MiB/s)\n", kNotes,
        kSize >> 20, seconds, seconds * 1000 / kNotes, kNotes * (kSize >> 20) / seconds);
    return 0;
}
