// Media of notes crafted by someone else: sizes an archive claims are never
// allocated, a range of a deflated medium inflates only up to its end, and a
// medium is shared under a content key only when its bytes earn it.

#include "../search/search_fixture.h"
#include "src/archive/zip_writer.h"
#include "src/media/media_key.h"
#include "src/media/media_protocol.h"
#include "src/media/media_registry.h"
#include "src/media/media_store.h"
#include "src/media/note_media_table.h"
#include "src/note/note_save.h"
#include "support/crafted_notes.h"
#include "support/hand_zip.h"
#include "support/peak_allocation.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;
using namespace tn;
using namespace tn::testing;

namespace {

// Bytes read by this process so far (every read system call).
uint64_t bytes_read()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    uint64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return 0;
}

std::string image_object(const std::string& key)
{
    return R"({"type":"image","id":"i_1","x":0,"y":0,"z":0,"media":")" + key + R"(","width":10,"height":10})";
}

int status_of(const std::string& key, const std::optional<std::string>& range)
{
    return media::media_protocol("/" + key.substr(6), range, false).status;
}

TEST(HostileMedia, AClaimedSizeIsNeverAllocated)
{
    SearchFolders folders;
    const std::string key = "media/00000000000000aa.png";
    HandEntry lying = HandEntry::stored(key, "0123456789");
    lying.declared_size = uint64_t { 4 } << 30;
    fs::path note = folders / "claim.note";
    std::ofstream(note, std::ios::binary)
        << hand_zip({ HandEntry::stored("note.json", note_json_with(image_object(key))), lying });
    EXPECT_LT(fs::file_size(note), 700u);

    // The media table reads what the entry holds, finds it short, and
    // registers nothing: the note does not open and the key is not served.
    PeakAllocation peak;
    EXPECT_TRUE(media::read_note_full(note.string()).is_error());
    EXPECT_EQ(status_of(key, std::nullopt), 404);

    // A registration whose sizes lie all the same (as one of a file changed
    // behind the stamp would) answers an error status for the whole medium
    // and for a range, and allocates nothing near the claim.
    media::RegisteredNote registered;
    registered.stamp_size = fs::file_size(note);
    registered.stamp_time = fs::last_write_time(note);
    registered.entries[key] = media::ArchiveMediaEntry { true, 10000, key, uint64_t { 4 } << 30 };
    media::MediaRegistry::process().record_note(
        note.string(), registered, { { key, note::MediaInfo { "image/png", uint64_t { 4 } << 30 } } });
    EXPECT_EQ(status_of(key, std::nullopt), 404);
    EXPECT_EQ(status_of(key, "bytes=0-15"), 404);
    EXPECT_EQ(status_of(key, "bytes=0-"), 404);
    EXPECT_LT(peak.bytes(), 50 * kMiB);
    media::MediaRegistry::process().forget_note(note.string());
}

TEST(HostileMedia, ARangeOfADeflatedMediumInflatesOnlyUpToItsEnd)
{
    SearchFolders folders;
    const std::string medium = random_bytes(100 * kMiB, 7);
    const std::string key = media::media_key_for_bytes(medium, "bin");
    fs::path note = folders / "deflated.note";
    {
        auto writer = archive::ZipWriter::create(note).release_value();
        std::string document = note_json_with("");
        ASSERT_TRUE(writer->begin_entry("note.json", archive::ZipWriter::Method::Deflate, 6, document.size()));
        ASSERT_TRUE(writer->write(document.data(), document.size()));
        ASSERT_TRUE(writer->end_entry());
        ASSERT_TRUE(writer->begin_entry(key, archive::ZipWriter::Method::Deflate, 1, medium.size()));
        ASSERT_TRUE(writer->write(medium.data(), medium.size()));
        ASSERT_TRUE(writer->end_entry());
        ASSERT_TRUE(writer->finish());
    }
    auto table = media::read_note_full(note.string());
    ASSERT_TRUE(table) << table.error().chain_text();
    ASSERT_TRUE(table->media.contains(key));

    struct Case {
        uint64_t start;
        const char* range;
        uint64_t most_read; // bytes of the file
    };
    for (const Case& c :
        { Case { 0, "bytes=0-15", 4 * kMiB }, Case { 50'000'000, "bytes=50000000-50000015", 60 * kMiB } }) {
        uint64_t before = bytes_read();
        PeakAllocation peak;
        media::MediaAnswer answer = media::media_protocol("/" + key.substr(6), std::string(c.range), false);
        EXPECT_EQ(answer.status, 206) << c.range;
        EXPECT_EQ(answer.body, medium.substr(c.start, 16)) << c.range;
        EXPECT_LT(peak.bytes(), 4 * kMiB) << c.range;
        EXPECT_LT(bytes_read() - before, c.most_read) << c.range;
    }
    // The whole medium is within the per-medium limit and still answers.
    EXPECT_EQ(status_of(key, std::nullopt), 200);
}

TEST(HostileMedia, AKeyIsUsedOnlyByBytesThatEarnIt)
{
    SearchFolders folders;
    const std::string real = "the real picture";
    const std::string substitute = "someone else's bytes";
    const std::string key = media::media_key_for_bytes(real, "png");
    const std::string earned = media::media_key_for_bytes(substitute, "png");
    fs::path crafted = folders / "Crafted.note";
    fs::path honest = folders / "Honest.note";
    write_note(crafted, { image_object(key) }, { { key, substitute } });
    write_note(honest, { image_object(key) }, { { key, real } });
    std::string honest_before = read_bytes(honest);

    // The crafted note registered alone does not answer for the key.
    auto crafted_note = note::load_note(crafted.string());
    ASSERT_TRUE(crafted_note) << crafted_note.error().text();
    EXPECT_EQ(media::locate_media(key).kind, media::MediaLocation::Kind::Missing);
    auto honest_note = note::load_note(honest.string());
    ASSERT_TRUE(honest_note) << honest_note.error().text();

    // Each shows its own picture.
    EXPECT_EQ(std::get<note::ImageObject>(crafted_note->doc.canvas.objects.readable[0]).media, earned);
    EXPECT_EQ(std::get<note::ImageObject>(honest_note->doc.canvas.objects.readable[0]).media, key);
    EXPECT_EQ(media::read_media_range(key, 0, media::kToEnd).value(), real);
    EXPECT_EQ(media::read_media_range(earned, 0, media::kToEnd).value(), substitute);

    // Saving either leaves the other's bytes unchanged, and the substitute
    // never reaches the shared cache under the key.
    ASSERT_TRUE(note::save_note_info(std::move(crafted_note.value())));
    EXPECT_EQ(read_bytes(honest), honest_before);
    ASSERT_TRUE(note::save_note_info(std::move(honest_note.value())));
    EXPECT_FALSE(fs::exists(media::media_cache_path(key)));
    auto honest_bundle = note::read_note_bounded(honest);
    ASSERT_TRUE(honest_bundle);
    EXPECT_EQ(honest_bundle->media.at(key), real);
    auto crafted_bundle = note::read_note_bounded(crafted);
    ASSERT_TRUE(crafted_bundle);
    EXPECT_EQ(crafted_bundle->media, (std::map<std::string, std::string> { { earned, substitute } }));
}

} // namespace
