/*
 * Tests how media comes back from notes and from the cache. read_note_full registers the media
 * entries of a note ZIP. read_media_range and locate_media then read by key, from the archive
 * entry or from the cache file. serve_media reports a medium's type and size, import_media_file
 * copies an outside file into the cache, and prune_media_cache removes old cache files. The
 * fixture points LOCALAPPDATA at a temporary folder, so cache paths resolve inside it. The
 * registry is process-wide, so tests read a note before reading ranges from it and check its
 * record after the note is removed.
 */
#include "note/zip_fixture.h"
#include "src/atomic/sha256.h"
#include "src/media/media_key.h"
#include "src/media/media_registry.h"
#include "src/media/media_store.h"
#include "src/media/note_media_table.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tn::media;

namespace {

class MediaStore : public ::testing::Test {
protected:
    // Writes the bytes in binary mode into the temporary folder; the stream is a temporary, so the
    // file is closed before the path is returned.
    fs::path write(const std::string& name, const std::string& bytes)
    {
        fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Builds the key a store gives these bytes: "media/", the 16-character hash prefix, a dot and
    // the extension.
    static std::string key_of(const std::string& bytes, const std::string& extension)
    {
        return "media/" + tn::atomic::sha256_prefix16(bytes) + "." + extension;
    }

    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
};

} // namespace

TEST_F(MediaStore, RangesOfStoredAndCompressedEntries)
{
    std::string stored = "stored entry bytes 0123456789";
    std::string packed = std::string(300, 'z') + "tail";
    fs::path note = m_folder / "r.note";
    // Entries flagged true are written compressed, so the archive holds one stored medium and one
    // compressed medium.
    tn::testing::write_zip(note,
        { { "note.json", tn::testing::note_json_text(), true }, { key_of(stored, "pdf"), stored },
            { key_of(packed, "txt"), packed, true } });
    // The note must be registered first so that read_media_range can find the keys inside it.
    ASSERT_TRUE(read_note_full(note.string()));

    struct Case {
        std::string key;
        uint64_t start, end;
        std::string expected;
    };
    // Ends count both bytes, so 7 to 11 gives five bytes. A start past the data, or an end before
    // the start, gives an empty string rather than an error. The compressed entry's tail begins at
    // 300, and 304 is one past its last byte, so that row is empty.
    const Case cases[] = {
        { key_of(stored, "pdf"), 7, 11, "entry" },
        { key_of(stored, "pdf"), 19, kToEnd, "0123456789" },
        { key_of(stored, "pdf"), 500, kToEnd, "" },
        { key_of(stored, "pdf"), 5, 4, "" },
        { key_of(packed, "txt"), 300, 1000, "tail" },
        { key_of(packed, "txt"), 304, 304, "" },
    };
    for (const Case& c : cases) {
        auto read = read_media_range(c.key, c.start, c.end);
        // chain_text shows the full error chain if a read fails.
        ASSERT_TRUE(read) << read.error().chain_text();
        EXPECT_EQ(read.value(), c.expected) << c.key << " " << c.start;
    }
    // A well-formed key that no note and no cache file holds fails with media-missing followed by
    // the key.
    auto missing = read_media_range("media/00000000000000aa.png", 0, kToEnd);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().chain_text(), "media-missing: media/00000000000000aa.png");
}

TEST_F(MediaStore, RewrittenNoteIsReadAgainAndDeletedNoteFallsBackToTheCache)
{
    std::string bytes = "picture bytes that move";
    std::string key = key_of(bytes, "png");
    fs::path note = m_folder / "m.note";
    tn::testing::write_zip(note, { { "note.json", tn::testing::note_json_text(), true }, { key, bytes } });
    ASSERT_TRUE(read_note_full(note.string()));
    // The entry's offset in the first archive, kept to show that the registry record changes after
    // the rewrite.
    uint64_t first_offset = locate_media(key).entry.data_offset;

    // Another program rewrites the note with a large entry in front.
    tn::testing::write_zip(note,
        { { "note.json", tn::testing::note_json_text(), true }, { "media/notes-first.bin", std::string(5000, 'q') },
            { key, bytes } });
    // Reading after the rewrite still returns the right bytes, 8 to 12 being "bytes", even though
    // the entry moved behind a 5000-byte one.
    EXPECT_EQ(read_media_range(key, 8, 12).value(), "bytes");
    EXPECT_NE(MediaRegistry::process().note(note.string())->entries.at(key).data_offset, first_offset);

    // The note goes; the same content in the cache still serves the key.
    fs::remove(note);
    // The cache folder may not exist yet, so it is made before the file is written into it.
    fs::create_directories(media_cache_folder());
    std::ofstream(media_cache_path(key), std::ios::binary) << bytes;
    EXPECT_EQ(read_media_range(key, 0, 6).value(), "picture");
    // The note's record is gone once its file is removed.
    EXPECT_FALSE(MediaRegistry::process().note(note.string()));
}

TEST_F(MediaStore, ServeMediaSniffsOnceAndRemembers)
{
    std::string gif = "GIF89a-served-once";
    auto stored = store_media_bytes(gif, "bin");
    ASSERT_TRUE(stored);
    // With the cache file removed, the type and size can only come from what store_media_bytes
    // left in the registry.
    fs::remove(media_cache_path(stored.value().key));
    auto info = serve_media(stored.value().key);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mime, "image/gif");
    EXPECT_EQ(info->size, gif.size());
    // An unknown key with no cache file gives no answer.
    EXPECT_FALSE(serve_media("media/00000000000000bb.png"));

    // Sniffed from the cache file when nothing registered the key.
    std::string jpeg = "\xFF\xD8\xFF unregistered";
    std::string key = key_of(jpeg, "bin");
    fs::create_directories(media_cache_folder());
    std::ofstream(media_cache_path(key), std::ios::binary) << jpeg;
    // The key says "bin", yet the type follows the head bytes of the cache file.
    EXPECT_EQ(serve_media(key)->mime, "image/jpeg");
}

TEST_F(MediaStore, ImportCopiesWithTheSourceTimeWithinTheLimit)
{
    fs::path source = write("x.txt", "hello");
    // Forty days back, so the copy can be seen to keep the source's time.
    auto old_time = fs::last_write_time(source) - std::chrono::hours(24 * 40);
    fs::last_write_time(source, old_time);
    // The second argument is the size limit in bytes: the five-byte file passes at 5 and fails at
    // 4 below.
    auto imported = import_media_file(source, 5);
    ASSERT_TRUE(imported) << imported.error().chain_text();
    EXPECT_EQ(imported.value().key, "media/2cf24dba5fb0a30e.txt");
    EXPECT_EQ(imported.value().mime, "text/plain; charset=utf-8");
    EXPECT_EQ(imported.value().size, 5u);
    fs::path cache = media_cache_path(imported.value().key);
    EXPECT_EQ(fs::last_write_time(cache), old_time);
    // No .tmp file is left next to the cache file.
    EXPECT_FALSE(fs::exists(cache.string() + ".tmp"));

    EXPECT_EQ(import_media_file(source, 4).error().message(), "file-too-large");
    EXPECT_EQ(import_media_file(m_folder.path(), 100).error().message(), "not a file");
    auto missing = import_media_file(m_folder / "none", 100);
    EXPECT_EQ(missing.error().chain_text(),
        "read " + (m_folder / "none").string() + ": No such file or directory (os error 2)");
    // A name with no extension, or only a leading dot, gets "bin"; substr(22) skips "media/" (6)
    // and the 16 hash characters, leaving ".bin".
    EXPECT_EQ(import_media_file(write("Makefile", "all:"), 100).value().key.substr(22), ".bin");
    EXPECT_EQ(import_media_file(write(".hidden", "dot"), 100).value().key.substr(22), ".bin");
}

TEST_F(MediaStore, PruneKeepsYoungKeptAndFolders)
{
    fs::create_directories(media_cache_folder() / "sub");
    auto now = fs::file_time_type::clock::now();
    // Writes a cache file containing its own name and backdates it by whole days.
    auto aged = [&](const std::string& name, int days) {
        fs::path path = media_cache_folder() / name;
        std::ofstream(path) << name;
        fs::last_write_time(path, now - std::chrono::hours(24 * days));
        return path;
    };
    fs::path old_file = aged("00000000000000a1.png", 31);
    fs::path kept = aged("00000000000000a2.png", 31);
    fs::path young = aged("00000000000000a3.png", 29);
    fs::last_write_time(media_cache_folder() / "sub", now - std::chrono::hours(24 * 60));
    // With a 30-day limit, the 31-day file goes and the 29-day file stays. The 31-day file named
    // in the keep list also stays, and the 60-day folder is not removed.
    prune_media_cache(30, { "media/00000000000000a2.png" });
    EXPECT_FALSE(fs::exists(old_file));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(media_cache_folder() / "sub"));
    // No cache folder at all: nothing to do, nothing thrown.
    tn::testing::ScopedEnv elsewhere("LOCALAPPDATA", (m_folder / "none").string());
    prune_media_cache(30, {});
}
