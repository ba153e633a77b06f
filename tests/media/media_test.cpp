/*
 * Unit tests for media keys, type detection, note registration and cache storage.
 * normalize_media_ext and is_media_key fix the key format, and media_mime chooses a type from head
 * bytes before the extension. read_note_full registers and rekeys the entries of a note ZIP, which
 * locate_media then finds. store_media_bytes writes a cache file once per content.
 */
#include "note/zip_fixture.h"
#include "src/atomic/sha256.h"
#include "src/media/media_key.h"
#include "src/media/media_registry.h"
#include "src/media/note_media_table.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tn::media;

TEST(MediaKey, NormaliseAndCheck)
{
    // Extensions are lower-cased and stripped to ASCII letters and digits, then cut to eight
    // characters; an empty result becomes "bin".
    EXPECT_EQ(normalize_media_ext("..Jpeg"), "jpeg");
    EXPECT_EQ(normalize_media_ext("a-b_c"), "abc");
    EXPECT_EQ(normalize_media_ext("\xC3\x84"
                                  "BC"),
        "bc");
    EXPECT_EQ(normalize_media_ext("jpeg2000x"), "jpeg2000");
    EXPECT_EQ(normalize_media_ext("..."), "bin");
    // A valid key is "media/", exactly 16 lower-case hex characters, a dot and an extension of one
    // to eight characters. The extension may be upper case, but the prefix and hash may not.
    for (const char* yes : { "media/0123456789abcdef.png", "media/0123456789abcdef.PNG" })
        EXPECT_TRUE(is_media_key(yes)) << yes;
    for (const char* no : { "media/0123456789ABCDEF.png", "media/0123456789abcdef", "media/0123456789abcdef.",
             "media/0123456789abcdef.abcdefghi", "media/0123456789abcde.png", "Media/0123456789abcdef.png" })
        EXPECT_FALSE(is_media_key(no)) << no;
    EXPECT_EQ(media_key_for_bytes("abc", "png"), "media/ba7816bf8f01cfea.png");
}

TEST(MediaMime, HeadBeforeExtension)
{
    // Recognised head bytes win over the extension, and unrecognised ones fall back to it; the
    // mixed-case "Png" with no head bytes gives the generic binary type.
    EXPECT_EQ(media_mime("jpg", "\x89PNG\r\n"), "image/png");
    EXPECT_EQ(media_mime("txt", "BMxx"), "text/plain; charset=utf-8");
    EXPECT_EQ(media_mime("bmp", "BMxx"), "image/bmp");
    EXPECT_EQ(media_mime("bin", "\xFF\xD8\xFF"), "image/jpeg");
    EXPECT_EQ(media_mime("webp", "RIFF1234"), "image/webp");
    EXPECT_EQ(media_mime("Png", ""), "application/octet-stream");
}

TEST(NoteMediaTable, RegistersEntriesAndRekeysOlderNames)
{
    tn::testing::TempFolder folder;
    tn::testing::ScopedEnv local("LOCALAPPDATA", (folder / "la").string());
    fs::path note = folder / "n.note";
    std::string pdf = "%PDF-1.4 body";
    std::string key_pdf = "media/" + tn::atomic::sha256_prefix16(pdf) + ".pdf";
    // The entries mix a key that already matches its content, an older-style name, and a name
    // containing a parent step.
    tn::testing::write_zip(note,
        { { "note.json", tn::testing::note_json_text(), true }, { key_pdf, pdf },
            { "media/photo.PNG", "GIF89a pic", true }, { "media/../evil.png", "x" } });
    auto table = read_note_full(note.string());
    ASSERT_TRUE(table) << table.error().chain_text();
    std::string key_photo = "media/" + tn::atomic::sha256_prefix16("GIF89a pic") + ".png";
    // The older name is rekeyed to the hash of its bytes with the extension normalised, and its
    // type is sniffed from the content.
    EXPECT_EQ(table.value().rekeyed.at("media/photo.PNG"), key_photo);
    EXPECT_EQ(table.value().media.at(key_photo).mime, "image/gif");
    EXPECT_EQ(table.value().media.at(key_pdf).mime, "application/pdf");
    // Only two media are registered, so the entry with ".." in its name is skipped.
    EXPECT_EQ(table.value().media.size(), 2u);

    // A stored entry's data offset points straight at its bytes in the note file, as the raw read
    // below confirms.
    MediaLocation located = locate_media(key_pdf);
    ASSERT_EQ(located.kind, MediaLocation::Kind::ArchiveEntry);
    EXPECT_TRUE(located.entry.stored);
    std::ifstream in(note, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(located.entry.data_offset));
    std::string read(pdf.size(), '\0');
    in.read(read.data(), static_cast<std::streamsize>(read.size()));
    EXPECT_EQ(read, pdf);
    EXPECT_FALSE(locate_media(key_photo).entry.stored);

    // The note is gone: the key is found nowhere, and the record is dropped.
    fs::remove(note);
    EXPECT_EQ(locate_media(key_pdf).kind, MediaLocation::Kind::Missing);
    EXPECT_FALSE(MediaRegistry::process().note(note.string()));
}

TEST(NoteMediaTable, ZeroByteFileRegistersNothing)
{
    tn::testing::TempFolder folder;
    fs::path note = folder / "z.note";
    // An empty file is not a ZIP, so reading fails and no record is left for the path.
    std::ofstream(note).close();
    auto table = read_note_full(note.string());
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().message(), "not a valid .note ZIP");
    EXPECT_FALSE(MediaRegistry::process().note(note.string()));
}

TEST(StoreMediaBytes, WritesTheCacheFileOnce)
{
    tn::testing::TempFolder folder;
    tn::testing::ScopedEnv local("LOCALAPPDATA", (folder / "la").string());
    // The leading dot and the upper case are normalised, so the later call with "png" yields the
    // same key.
    auto first = store_media_bytes("\x89PNG....", ".PNG");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.value().mime, "image/png");
    fs::path cache = media_cache_path(first.value().key);
    ASSERT_TRUE(fs::exists(cache));
    auto stamp = fs::last_write_time(cache);
    // Backdating by an hour shows that the second store leaves the existing cache file untouched.
    fs::last_write_time(cache, stamp - std::chrono::hours(1));
    auto second = store_media_bytes("\x89PNG....", "png");
    EXPECT_EQ(second.value().key, first.value().key);
    EXPECT_EQ(fs::last_write_time(cache), stamp - std::chrono::hours(1));
}
