/*
 * Tests the .note ZIP reader and writer. For the bounded read, it covers the entry limit, the
 * entries refused and the entries kept; for the writer, the order and storage of media; and it
 * covers what a zero-byte file becomes. Archives are built from name and data entries with the
 * zip_fixture helpers inside a temporary folder. Errors from the bounded read are compared by
 * their full chain text, which starts with "parse <path>: ".
 */
#include "note/zip_fixture.h"
#include "src/archive/zip_reader.h"
#include "src/note/note_archive.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tn;

namespace {

class NoteArchive : public ::testing::Test {
protected:
    tn::testing::TempFolder m_folder;
    // Declared after m_folder, because members are built in declaration order and this one uses
    // the folder's path.
    tn::testing::ScopedEnv m_appdata { "APPDATA", (m_folder.path() / "ad").string() };
};

// Returns exactly `count` entries: note.json followed by count - 1 empty entries under "other/".
std::vector<tn::testing::FixtureEntry> entries_with_count(size_t count)
{
    std::vector<tn::testing::FixtureEntry> entries { { "note.json", tn::testing::note_json_text(), true } };
    for (size_t i = 1; i < count; ++i)
        entries.push_back({ "other/" + std::to_string(i), "" });
    return entries;
}

} // namespace

TEST_F(NoteArchive, EntryLimitIsFourThousand)
{
    fs::path ok = m_folder / "ok.note", over = m_folder / "over.note";
    // 4000 entries are accepted and 4001 are refused.
    tn::testing::write_zip(ok, entries_with_count(4000));
    tn::testing::write_zip(over, entries_with_count(4001));
    EXPECT_TRUE(note::read_note_bounded(ok));
    auto refused = note::read_note_bounded(over);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().chain_text(), "parse " + over.string() + ": note has too many entries");
}

TEST_F(NoteArchive, BoundedReadRefusesBadEntriesInsideParse)
{
    struct Case {
        std::vector<tn::testing::FixtureEntry> entries;
        std::string message;
    };
    std::string json = tn::testing::note_json_text();
    // A ".." anywhere in a media path is refused, even inside a file name. A missing note.json and
    // an empty one give the same message, and a format other than the note format is refused by
    // name.
    const Case cases[] = {
        { { { "note.json", json }, { "media/../x.png", "x" } }, "invalid media path media/../x.png" },
        { { { "note.json", json }, { "media/a..b.png", "x" } }, "invalid media path media/a..b.png" },
        { { { "other.txt", "x" } }, "note.json missing" },
        { { { "note.json", "" } }, "note.json missing" },
        { { { "note.json",
              R"({"format":"other-note","version":1,"meta":{"created":"2025-01-31T09:05:07Z","modified":"2025-01-31T09:05:07Z","app_version":"1"},"canvas":{"objects":[]}})" } },
            "unknown format other-note" },
    };
    fs::path path = m_folder / "n.note";
    for (const Case& c : cases) {
        tn::testing::write_zip(path, c.entries);
        auto read = note::read_note_bounded(path);
        ASSERT_FALSE(read) << c.message;
        EXPECT_EQ(read.error().chain_text(), "parse " + path.string() + ": " + c.message);
    }
}

TEST_F(NoteArchive, BoundedReadSkipsOtherEntriesAndKeepsMedia)
{
    fs::path path = m_folder / "n.note";
    // The folder entry and the entry under "Media/" with a capital letter are skipped. Only
    // "media/photo.PNG" is kept, with its extension's case unchanged.
    tn::testing::write_zip(path,
        { { "note.json", tn::testing::note_json_text(), true }, { "media/sub/", "" }, { "Media/x.png", "y" },
            { "media/photo.PNG", "bytes", true } });
    auto read = note::read_note_bounded(path);
    ASSERT_TRUE(read) << read.error().chain_text();
    ASSERT_EQ(read.value().media.size(), 1u);
    EXPECT_EQ(read.value().media.at("media/photo.PNG"), "bytes");
}

TEST_F(NoteArchive, WriteKeepsReferencedMediaInOrderAndRefusesNewerVersions)
{
    fs::path path = m_folder / "w.note";
    std::string json = tn::testing::note_json_text(tn::testing::image_json("media/bbbbbbbbbbbbbbbb.png", "i_1") + ","
        + tn::testing::image_json("media/aaaaaaaaaaaaaaaa.png", "i_2"));
    // The bundle has three media but the document refers to only two. Writing drops the
    // unreferenced one from the bundle itself, so its size becomes 2.
    note::NoteBundle bundle { note::parse_note_json(json).release_value(),
        { { "media/bbbbbbbbbbbbbbbb.png", "B" }, { "media/aaaaaaaaaaaaaaaa.png", "A" },
            { "media/cccccccccccccccc.png", "C" } } };
    ASSERT_TRUE(note::write_note_file(path, bundle));
    EXPECT_EQ(bundle.media.size(), 2u);

    auto zip = archive::ZipReader::open_file(path).release_value();
    std::vector<std::pair<std::string, uint16_t>> seen;
    for (bool more = zip->go_first().value(); more; more = zip->go_next().value()) {
        auto info = zip->current().release_value();
        seen.emplace_back(info.name, info.method);
        EXPECT_EQ(info.dos_date_time, archive::kZipEpochDosDateTime);
    }
    // note.json comes first and is deflated (method 8); media follow in name order and are stored
    // (method 0). Every entry carries the same fixed DOS time.
    std::vector<std::pair<std::string, uint16_t>> expected { { "note.json", 8 }, { "media/aaaaaaaaaaaaaaaa.png", 0 },
        { "media/bbbbbbbbbbbbbbbb.png", 0 } };
    EXPECT_EQ(seen, expected);

    // A document of version 2 is refused, and the file written just before stays readable.
    bundle.document.version = 2;
    auto refused = note::write_note_file(path, bundle);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "this note was written by a newer Tessarine (version 2); it opens read-only");
    EXPECT_TRUE(note::read_note_json(path));
}

TEST_F(NoteArchive, ZeroByteNoteBecomesANewNoteOnlyForTheBoundedRead)
{
    fs::path path = m_folder / "empty.note";
    // Creates the note file with zero bytes.
    std::ofstream(path).close();
    // Only the bounded read turns a zero-byte file into a new note. After it, the JSON-only read
    // succeeds too, so the file on disk no longer fails to open.
    auto json_only = note::read_note_json(path);
    ASSERT_FALSE(json_only);
    EXPECT_EQ(json_only.error().message(), "not a valid .note ZIP");
    auto read = note::read_note_bounded(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value().document.format, "tessarine-note");
    EXPECT_TRUE(note::read_note_json(path));
}

TEST(ReferencedMediaKeys, TopLevelReadableAndRaw)
{
    // Collects string media keys from both the readable image and the raw sticker. The sticker
    // whose media is the number 5 adds nothing.
    std::string objects = tn::testing::image_json("media/aaaaaaaaaaaaaaaa.png")
        + R"(,{"type":"sticker","media":"media/bbbbbbbbbbbbbbbb.gif"},{"type":"sticker","media":5})";
    auto document = note::parse_note_json(tn::testing::note_json_text(objects)).release_value();
    std::set<std::string> expected { "media/aaaaaaaaaaaaaaaa.png", "media/bbbbbbbbbbbbbbbb.gif" };
    EXPECT_EQ(note::referenced_media_keys(document), expected);
}

TEST(NewObjectId, PrefixAndEightHexDigits)
{
    // Each id is the prefix letter, an underscore and 8 lowercase hex digits, 10 characters in
    // all; two calls give different ids.
    std::string a = note::new_object_id('t'), b = note::new_object_id('t');
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a.substr(0, 2), "t_");
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef", 2), std::string::npos);
    EXPECT_NE(a, b);
}
