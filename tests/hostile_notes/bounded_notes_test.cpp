// Notes crafted by someone else, as a git pull brings them: every reader
// refuses them within bounded memory with an error naming the file, the
// notebook around them still lists and searches its other notes, and the
// crafted file is left exactly as it was.

#include "../search/search_fixture.h"
#include "records/json/reader.h"
#include "src/cli/merge_note.h"
#include "src/media/note_media_table.h"
#include "src/note/note_archive.h"
#include "src/note/note_save.h"
#include "src/notebook/notebook_folder.h"
#include "src/search/search_notes.h"
#include "support/crafted_notes.h"
#include "support/hand_zip.h"
#include "support/peak_allocation.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tn;
using namespace tn::testing;

namespace {

// Builds a note.json ZIP entry compressed with raw deflate: window bits of -15 leave out the zlib
// header, as ZIP method 8 expects. The output buffer has 1024 spare bytes so that text which does
// not compress still fits in one Z_FINISH call, and it is then cut to the bytes written. The entry
// starts from HandEntry::stored of the plain text, and its data and method are then replaced.
HandEntry deflated_json(const std::string& text)
{
    z_stream z {};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(text.size() + 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    HandEntry entry = HandEntry::stored("note.json", text);
    entry.data = out;
    entry.method = 8;
    return entry;
}

// One crafted note: `name` becomes the test's name suffix, `bytes` builds the file, and `error` is
// what load_note reports.
struct HostileCase {
    const char* name;
    std::string (*bytes)();
    const char* error; // after "parse <path>: "
    // The note held whole adds up declared sizes first (nullptr: the same).
    const char* bounded_error = nullptr;
};

// note.json: 4 GiB of spaces in 4 MB, declared at its true size.
std::string bomb_declared()
{
    // 4096 blocks of 1 MiB of spaces make 4 GiB once inflated; the declared size is the true one,
    // so a reader can refuse on the declared size alone.
    Bomb bomb = deflate_bomb(' ', kMiB, 4096);
    return hand_zip({ HandEntry { "note.json", bomb.stream, 8, bomb.crc, bomb.size } });
}

// The same stream under a declared size within the limit: inflating stops
// at the declared size and the CRC check fails there.
std::string bomb_declared_small()
{
    Bomb bomb = deflate_bomb(' ', kMiB, 4096);
    // The same stream declared as 20 MiB, so the limit check passes and the failure comes from the
    // checksum.
    return hand_zip({ HandEntry { "note.json", bomb.stream, 8, bomb.crc, 20 * kMiB } });
}

std::string five_thousand_entries()
{
    // One real note.json plus 4999 stored entries makes 5000 entries.
    std::vector<HandEntry> entries { deflated_json(note_json_with("")) };
    for (int i = 1; i < 5000; ++i)
        entries.push_back(HandEntry::stored("other/" + std::to_string(i), "x"));
    return hand_zip(entries);
}

std::string two_note_json()
{
    return hand_zip({ deflated_json(note_json_with(text_object("first"))), deflated_json(note_json_with("")) });
}

// For the bomb, load_note refuses note.json itself, but read_note_bounded sums declared sizes
// first and reports the note as a whole.
const HostileCase kCases[] = {
    { "bomb", bomb_declared, "note.json is too large", "note is too large" },
    { "bomb_declared_small", bomb_declared_small, "invalid checksum" },
    { "five_thousand_entries", five_thousand_entries, "note has too many entries" },
    { "two_note_json", two_note_json, "damaged note: two entries named note.json" },
};

// SearchFolders must come first: notebook, good and bad are built from it in declaration order.
class HostileNotes : public ::testing::TestWithParam<HostileCase> {
protected:
    SearchFolders folders;
    fs::path notebook = folders / "Notebook";
    fs::path good = notebook / "Good.note";
    fs::path bad = notebook / "Bad.note";
    std::string bad_bytes;

    void SetUp() override
    {
        fs::create_directories(notebook);
        ASSERT_TRUE(notebook::ensure_notebook_data(notebook));
        // Good's text holds "lighthouse", the word the search test looks for.
        write_note(good, { text_object("lighthouse keeper") });
        // The crafted bytes are kept so each test can check that the file on disk never changed.
        bad_bytes = GetParam().bytes();
        std::ofstream(bad, std::ios::binary) << bad_bytes;
    }

    // With `whole` set and a bounded_error present, it uses that instead; for example, bomb with
    // whole gives "parse <Bad.note path>: note is too large".
    std::string expected_error(bool whole = false) const
    {
        const char* error = whole && GetParam().bounded_error ? GetParam().bounded_error : GetParam().error;
        return "parse " + bad.string() + ": " + error;
    }
};

TEST_P(HostileNotes, EveryReaderRefusesWithinBoundedMemory)
{
    {
        PeakAllocation peak;
        auto loaded = note::load_note(bad.string());
        ASSERT_TRUE(loaded.is_error());
        // starts_with is used because readers may add more detail after the expected text.
        EXPECT_TRUE(loaded.error().text().starts_with(expected_error())) << loaded.error().text();
        // The bomb inflates to 4 GiB, so staying under 100 MiB shows that the reader stops without
        // inflating it.
        EXPECT_LT(peak.bytes(), 100 * kMiB);
    }
    {
        PeakAllocation peak;
        auto bundle = note::read_note_bounded(bad);
        ASSERT_TRUE(bundle.is_error());
        EXPECT_TRUE(bundle.error().chain_text().starts_with(expected_error(true))) << bundle.error().chain_text();
        EXPECT_LT(peak.bytes(), 100 * kMiB);
    }
    // git's merge of a pulled note: refused, nothing written.
    fs::copy_file(good, folders / "base.note");
    // A merge with the crafted note among its inputs must fail, leave it byte-identical and make
    // no backup of it.
    auto merged = cli::merge_note((folders / "base.note").string(), bad.string(), good.string(), "Bad.note");
    EXPECT_TRUE(merged.is_error());
    EXPECT_EQ(read_bytes(bad), bad_bytes);
    EXPECT_FALSE(fs::exists(folders.paths.backups / "Bad.note"));
}

TEST_P(HostileNotes, TheNotebookStillListsAndSearchesItsOtherNotes)
{
    PeakAllocation peak;
    auto view = notebook::read_notebook(notebook);
    ASSERT_TRUE(view) << view.error().text();
    // The crafted note is still listed, so two summaries appear even though it cannot be opened.
    ASSERT_EQ(view->notes.size(), 2u);
    for (const app::NoteSummary& summary : view->notes)
        if (summary.title == "Good")
            EXPECT_EQ(summary.created, "2025-01-31T09:05:07.250Z");

    auto hits = search::search_notes(folders.paths, { HomeItem { HomeNotebook { notebook.string() } } }, "lighthouse");
    ASSERT_TRUE(hits) << hits.error().text();
    ASSERT_EQ(hits->size(), 1u);
    EXPECT_EQ(hits->front().note_path, good.string());
    EXPECT_LT(peak.bytes(), 100 * kMiB);
    EXPECT_EQ(read_bytes(bad), bad_bytes);
    // Exactly three entries means no reader left any extra file beside the notes.
    EXPECT_EQ(std::distance(fs::directory_iterator(notebook), {}), 3); // .notebook_data and the two notes
}

// Each instance is named after its case, for example
// Cases/HostileNotes.EveryReaderRefusesWithinBoundedMemory/bomb.
INSTANTIATE_TEST_SUITE_P(Cases, HostileNotes, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(BoundedReader, LimitsAreExactAndNotesPastThemAreNeverWritten)
{
    TempFolder folder;
    note::NoteLimits limits;
    limits.note_json_bytes = 200;
    std::string text = note_json_with("");
    // note.json is padded with spaces to exactly 200 bytes, so a limit of 200 accepts it and 199
    // refuses it, which shows the bound is inclusive.
    text += std::string(200 - text.size(), ' ');
    fs::path path = folder / "edge.note";
    std::ofstream(path, std::ios::binary) << hand_zip({ deflated_json(text) });
    EXPECT_TRUE(note::read_note_json(path, limits));
    EXPECT_TRUE(note::read_note_bounded(path, limits));
    limits.note_json_bytes = 199;
    EXPECT_EQ(
        note::read_note_json(path, limits).error().chain_text(), "parse " + path.string() + ": note.json is too large");

    // A duplicated media name is the same damage for every reader.
    fs::path twice = folder / "twice.note";
    std::ofstream(twice, std::ios::binary) << hand_zip({ deflated_json(note_json_with("")),
        HandEntry::stored("media/0123456789abcdef.png", "a"), HandEntry::stored("media/0123456789abcdef.png", "b") });
    // The same damage text must come from all three readers.
    std::string damage = "parse " + twice.string() + ": damaged note: two entries named media/0123456789abcdef.png";
    EXPECT_EQ(note::read_note_json(twice).error().chain_text(), damage);
    EXPECT_EQ(note::read_note_bounded(twice).error().chain_text(), damage);
    EXPECT_EQ(media::read_note_full(twice.string()).error().chain_text(), damage);

    // The writers refuse what the readers would.
    note::NoteBundle bundle { note::new_note_document().document, {} };
    for (int i = 0; i < 4000; ++i) {
        // Keys are zero-padded to 16 digits; for example, i = 123 gives
        // "media/0000000000000123.bin". Each key is named by an unreadable object and held in
        // bundle.media.
        std::string key = "media/" + std::string(16 - std::to_string(i).size(), '0') + std::to_string(i) + ".bin";
        bundle.document.canvas.objects.unreadable.push_back(json::parse(R"({"media":")" + key + R"("})").value());
        bundle.media[key] = "x";
    }
    fs::path many = folder / "many.note";
    EXPECT_EQ(note::write_note_file(many, bundle).error().chain_text(), "note has too many entries");
    // The refused write leaves no file behind, not even a partial one.
    EXPECT_FALSE(fs::exists(many));
}

} // namespace
