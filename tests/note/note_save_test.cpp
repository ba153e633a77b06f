/*
 * Tests saving a loaded note back to its .note file. It covers keeping the file's mode and
 * symlinks, the order of the atomic write's steps, keeping the other version when the file changed
 * on disk after loading, rekeying older media, and the refusals that write nothing. The NoteSave
 * fixture points APPDATA and LOCALAPPDATA into a temporary folder and installs a RecordingGitSync,
 * so tests can check which notifications each save sent. rewrite_outside replaces the file the way
 * another program would, and the payload's disk stamp is what a save compares against to notice
 * that. The last tests cover the backup timer, the lock keys and media remapping on their own.
 */
#include "note/zip_fixture.h"
#include "records/json/reader.h"
#include "src/archive/zip_reader.h"
#include "src/atomic/sha256.h"
#include "src/note/git_sync_hooks.h"
#include "src/note/note_archive.h"
#include "src/note/note_save.h"
#include "src/platform/installed.h"
#include "support/recording_file_steps.h"
#include "support/temp_folder.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace tn;

namespace {

// Records each hook call as one line of text, in call order, so tests can compare the whole
// sequence.
class RecordingGitSync final : public note::GitSyncHooks {
public:
    void note_written(const std::string& path) override { calls.push_back("written " + path); }
    void note_renamed(const std::string& from, const std::string& to) override
    {
        calls.push_back("renamed " + from + " " + to);
    }
    void note_deleted(const std::string& path) override { calls.push_back("deleted " + path); }
    std::vector<std::string> calls;
};

class NoteSave : public ::testing::Test {
protected:
    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_appdata { "APPDATA", (m_folder.path() / "ad").string() };
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder.path() / "la").string() };
    std::shared_ptr<RecordingGitSync> m_git = std::make_shared<RecordingGitSync>();
    // Declared after m_git so the recorder exists by the time it is installed.
    platform::ScopedInstall<note::GitSyncHooks> m_install { m_git };
};

struct Entry {
    std::string name;
    uint16_t method;
    std::string data;
};

// Walks the archive in stored order and returns each entry's name, method and data. Any failure to
// open or read stops the test through release_value or value.
std::vector<Entry> entries_of(const fs::path& path)
{
    std::vector<Entry> out;
    auto zip = archive::ZipReader::open_file(path).release_value();
    for (bool more = zip->go_first().value(); more; more = zip->go_next().value()) {
        auto info = zip->current().release_value();
        out.push_back({ info.name, info.method, zip->read_entry().release_value() });
    }
    return out;
}

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps the special bits as well as the permission bits, and reports a failed stat as a test
// failure.
mode_t mode_of(const fs::path& path)
{
    struct stat info { };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The id is pasted into the JSON unescaped, so ids given here must not contain quotes.
json::Value sticker(const std::string& id)
{
    return json::parse(R"({"type":"sticker","id":")" + id + R"("})").release_value();
}

// The ids of the note's unknown objects, as the file holds it now.
std::vector<std::string> sticker_ids(const fs::path& path)
{
    std::vector<std::string> ids;
    // Each unknown object must carry a string "id"; the list keeps the file's order.
    for (const json::Value& object : note::load_note(path.string()).release_value().unknown_objects)
        ids.push_back(object.find("id")->as_string());
    return ids;
}

// Another program rewrites the note file in place.
void rewrite_outside(const fs::path& path, const std::string& id)
{
    tn::testing::write_zip(
        path, { { "note.json", tn::testing::note_json_text(R"({"type":"sticker","id":")" + id + R"("})"), true } });
}

} // namespace

TEST_F(NoteSave, ASavedNoteKeepsItsModeAndALinkedNoteStaysALink)
{
    fs::path path = m_folder / "private.note";
    tn::testing::write_zip(path, { { "note.json", tn::testing::note_json_text(), true } });
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    // The archive that replaces the file keeps the 0600 mode the old file had.
    ASSERT_TRUE(note::save_note_info(note::load_note(path.string()).release_value()));
    EXPECT_EQ(mode_of(path), 0600u);

    fs::create_directories(m_folder / "elsewhere");
    fs::path real = m_folder / "elsewhere/real.note";
    fs::path link = m_folder / "linked.note";
    tn::testing::write_zip(real, { { "note.json", tn::testing::note_json_text(), true } });
    // The link target is relative. Saving through the link writes the real file and leaves the
    // link as a link.
    fs::create_symlink("elsewhere/real.note", link);
    auto payload = note::load_note(link.string()).release_value();
    payload.unknown_objects.push_back(sticker("new"));
    auto saved = note::save_note_info(payload);
    ASSERT_TRUE(saved) << saved.error().text();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(sticker_ids(real), std::vector<std::string> { "new" });
    EXPECT_FALSE(saved.value().changed_on_disk_copy);
}

TEST_F(NoteSave, TheFolderIsFlushedAfterTheNoteIsRenamedIntoPlace)
{
    fs::path path = m_folder / "n.note";
    tn::testing::write_zip(path, { { "note.json", tn::testing::note_json_text(), true } });
    auto payload = note::load_note(path.string()).release_value();
    auto steps = std::make_shared<tn::testing::RecordingFileSteps>();
    {
        platform::ScopedInstall<atomic::FileSteps> install(steps);
        ASSERT_TRUE(note::save_note_info(payload));
    }
    auto seen = steps->steps();
    // The steps must start with syncing the new file, then rename the ".tmp" file onto the note,
    // and end by syncing its folder.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), "sync file") << "the new archive reaches the device first";
    EXPECT_TRUE(seen[seen.size() - 2].ends_with(".tmp -> " + path.string())) << seen[seen.size() - 2];
    EXPECT_EQ(seen.back(), "sync folder " + m_folder.path().string());
}

TEST_F(NoteSave, AVersionWrittenOnDiskSinceTheLoadIsKeptBesideTheSavedNote)
{
    fs::path path = m_folder / "Lecture.note";
    tn::testing::write_zip(path, { { "note.json", tn::testing::note_json_text(), true } });
    auto mine = note::load_note(path.string()).release_value();
    ASSERT_TRUE(mine.disk_stamp);
    mine.unknown_objects.push_back(sticker("mine"));

    // The file changes after the load. The save still writes this copy's stickers, but first keeps
    // the other version unchanged as "Lecture (changed on disk).note", and git hears about both
    // files in that order.
    rewrite_outside(path, "theirs");
    std::string theirs = slurp(path);
    auto saved = note::save_note_info(mine);
    ASSERT_TRUE(saved) << saved.error().text();
    fs::path copy = m_folder / "Lecture (changed on disk).note";
    EXPECT_EQ(saved.value().changed_on_disk_copy, copy.string());
    EXPECT_EQ(slurp(copy), theirs);
    EXPECT_EQ(sticker_ids(path), std::vector<std::string> { "mine" });
    EXPECT_EQ(m_git->calls, (std::vector<std::string> { "written " + path.string(), "written " + copy.string() }));

    // The answer's stamp is the file as written: the next save keeps nothing.
    ASSERT_TRUE(saved.value().disk_stamp);
    // Using the stamp the save returned makes the next save see its own write as no change.
    mine.disk_stamp = saved.value().disk_stamp;
    auto again = note::save_note_info(mine);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again.value().changed_on_disk_copy);

    // A second outside change gets the next copy name.
    rewrite_outside(path, "theirs again");
    mine.disk_stamp = again.value().disk_stamp;
    auto third = note::save_note_info(mine);
    ASSERT_TRUE(third);
    fs::path second_copy = m_folder / "Lecture (changed on disk 2).note";
    EXPECT_EQ(third.value().changed_on_disk_copy, second_copy.string());
    EXPECT_EQ(sticker_ids(second_copy), std::vector<std::string> { "theirs again" });
    EXPECT_EQ(sticker_ids(copy), std::vector<std::string> { "theirs" });
}

TEST_F(NoteSave, AVersionOnDiskThatTheFolderHoldsAlreadyGetsNoSecondCopy)
{
    fs::path path = m_folder / "Lecture.note";
    tn::testing::write_zip(path, { { "note.json", tn::testing::note_json_text(), true } });
    auto mine = note::load_note(path.string()).release_value();
    mine.unknown_objects.push_back(sticker("mine"));
    rewrite_outside(path, "theirs");
    std::string theirs = slurp(path);
    auto first = note::save_note_info(mine);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first.value().changed_on_disk_copy);

    // The same other version written again (a sync bringing it back) is
    // kept already: no "(changed on disk 2)".
    std::ofstream(path, std::ios::binary | std::ios::trunc) << theirs;
    mine.disk_stamp = first.value().disk_stamp;
    auto second = note::save_note_info(mine);
    ASSERT_TRUE(second) << second.error().text();
    EXPECT_FALSE(second.value().changed_on_disk_copy);
    EXPECT_FALSE(fs::exists(m_folder / "Lecture (changed on disk 2).note"));
    EXPECT_EQ(sticker_ids(path), std::vector<std::string> { "mine" });
}

TEST_F(NoteSave, OnlyADifferentContentCountsAsAChangeOnDisk)
{
    fs::path path = m_folder / "t.note";
    tn::testing::write_zip(path, { { "note.json", tn::testing::note_json_text(), true } });
    auto payload = note::load_note(path.string()).release_value();
    // A new modification time alone (a copy, a touch) is no change.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::hours(1));
    auto touched = note::save_note_info(payload);
    ASSERT_TRUE(touched);
    EXPECT_FALSE(touched.value().changed_on_disk_copy);

    // A payload that never came from the file knows nothing to compare.
    rewrite_outside(path, "theirs");
    // With no stamp, even a real outside change makes no copy.
    payload.disk_stamp.reset();
    auto unstamped = note::save_note_info(payload);
    ASSERT_TRUE(unstamped);
    EXPECT_FALSE(unstamped.value().changed_on_disk_copy);
    EXPECT_FALSE(fs::exists(m_folder / "t (changed on disk).note"));
}

TEST_F(NoteSave, WhenTheVersionOnDiskCannotBeKeptNothingIsWritten)
{
    fs::path path = m_folder / "big.note";
    tn::testing::write_zip(path, { { "note.json", tn::testing::note_json_text(), true } });
    auto mine = note::load_note(path.string()).release_value();
    // Theirs is larger than the disk has room for a second time.
    tn::testing::write_zip(path,
        { { "note.json", tn::testing::note_json_text(), true }, { "media/x.bin", std::string(256 * 1024, 'x') } });
    std::string theirs = slurp(path);

    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of killing the
    // process. The limit is 65536 bytes, well under their 262144-byte media. Limit and handler are
    // restored before any assertion, so a failing check cannot leave them behind.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = old;
    full.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &full);
    auto saved = note::save_note_info(mine);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);

    ASSERT_TRUE(saved.is_error());
    EXPECT_TRUE(saved.error().text().starts_with(
        "the note changed on disk since it was opened, and that version could not be kept: "))
        << saved.error().text();
    // After the failed save, the file still holds their version. No copy or temporary file is left
    // behind, only big.note.
    EXPECT_EQ(slurp(path), theirs);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_folder.path()))
        if (entry.is_regular_file())
            left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string> { "big.note" });
}

TEST_F(NoteSave, OlderFormMediaAreRekeyedOnLoadAndSavedStoredUnderTheirKey)
{
    fs::path path = m_folder / "old.note";
    std::string picture = "\x89PNG not really";
    // The old key "media/photo.PNG" becomes "media/" plus the first 16 of the picture's hash plus
    // ".png", and the image object is updated to point at it. The entry with ".." in its path is
    // dropped when loading.
    tn::testing::write_zip(path,
        { { "note.json", tn::testing::note_json_text(tn::testing::image_json("media/photo.PNG")), true },
            { "media/photo.PNG", picture, true }, { "media/../evil.png", "x" } });
    auto loaded = note::load_note(path.string());
    ASSERT_TRUE(loaded) << loaded.error().text();
    std::string key = "media/" + atomic::sha256_prefix16(picture) + ".png";
    ASSERT_EQ(loaded.value().media.size(), 1u);
    EXPECT_EQ(loaded.value().media.at(key).mime, "image/png");
    const auto& image = std::get<note::ImageObject>(loaded.value().doc.canvas.objects.readable.at(0));
    EXPECT_EQ(image.media, key);

    auto saved = note::save_note_info(loaded.release_value());
    ASSERT_TRUE(saved) << saved.error().text();
    auto entries = entries_of(path);
    ASSERT_EQ(entries.size(), 2u);
    // After the save there are two entries: the picture, stored (method 0) and unchanged under its
    // new key, follows note.json, and git gets one written notification.
    EXPECT_EQ(entries[1].name, key);
    EXPECT_EQ(entries[1].method, 0);
    EXPECT_EQ(entries[1].data, picture);
    EXPECT_EQ(m_git->calls, std::vector<std::string> { "written " + path.string() });
}

TEST_F(NoteSave, UnreadableObjectsOfTheDocumentAreKeptAfterTheUnknownOnes)
{
    // A file named "Untitled 2" loads with an empty display title and empty_named set; saving
    // gives back "Untitled 2" as its title.
    fs::path path = m_folder / "Untitled 2.note";
    tn::testing::write_zip(path, { { "note.json", tn::testing::note_json_text(), true } });
    auto payload = note::load_note(path.string()).release_value();
    EXPECT_TRUE(payload.empty_named);
    EXPECT_EQ(payload.display_title, "");
    payload.unknown_objects.push_back(json::parse(R"({"type":"sticker","id":"a"})").release_value());
    payload.doc.canvas.objects.unreadable.push_back(json::parse(R"({"type":"sticker","id":"b"})").release_value());
    ::testing::internal::CaptureStderr();
    auto saved = note::save_note_info(payload);
    std::string warning = ::testing::internal::GetCapturedStderr();
    // Saving unreadable objects prints exactly one warning line to stderr.
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.value().title, "Untitled 2");
    EXPECT_TRUE(saved.value().empty_named);
    auto reloaded = note::load_note(path.string()).release_value();
    // On reload, the unreadable object "b" comes after the unknown object "a".
    ASSERT_EQ(reloaded.unknown_objects.size(), 2u);
    EXPECT_EQ(reloaded.unknown_objects[0].find("id")->as_string(), "a");
    EXPECT_EQ(reloaded.unknown_objects[1].find("id")->as_string(), "b");
}

TEST_F(NoteSave, RefusalsWriteNothing)
{
    fs::path path = m_folder / "r.note";
    tn::testing::write_zip(path, { { "note.json", tn::testing::note_json_text(), true } });
    auto payload = note::load_note(path.string()).release_value();
    auto before = entries_of(path);

    // Three refusals: a read-only payload, a document of version 2, and a document referring to
    // media whose bytes cannot be written. Each one leaves the archive's entries as they were and
    // sends no git notification.
    auto read_only = payload;
    read_only.read_only = true;
    EXPECT_EQ(note::save_note_info(read_only).error().text(),
        "This note was written by a newer Tessarine; it opens read-only.");
    auto newer = payload;
    newer.doc.version = 2;
    EXPECT_EQ(note::save_note_info(newer).error().text(),
        "this note was written by a newer Tessarine (version 2); it opens read-only");
    auto missing = payload;
    missing.media["media/0123456789abcdef.png"] = { "image/png", 1 };
    missing.doc
        = note::parse_note_json(tn::testing::note_json_text(tn::testing::image_json("media/0123456789abcdef.png")))
              .release_value();
    EXPECT_EQ(note::save_note_info(missing).error().text(), "media-missing: media/0123456789abcdef.png");
    EXPECT_EQ(entries_of(path).size(), before.size());
    EXPECT_TRUE(m_git->calls.empty());
}

TEST(NoteBackupTimes, GrantedFirstThenOncePerTenMinutes)
{
    note::NoteBackupTimes times;
    auto start = note::NoteBackupTimes::Clock::now();
    // The first request for a path is granted; after that, one is granted only once 600 seconds
    // have passed, so 599 is refused and 600 is granted. Each path is timed apart from the others.
    // "/n//a.note" counts as the same note as "/n/a.note", so it is refused one second after that
    // grant.
    EXPECT_TRUE(times.grant("/n/a.note", start));
    EXPECT_FALSE(times.grant("/n/a.note", start + std::chrono::seconds(599)));
    EXPECT_TRUE(times.grant("/n/b.note", start + std::chrono::seconds(1)));
    EXPECT_TRUE(times.grant("/n/a.note", start + std::chrono::seconds(600)));
    EXPECT_FALSE(times.grant("/n//a.note", start + std::chrono::seconds(601)));
}

TEST(NoteSaveLocks, SpellingsOfOneNoteShareALock)
{
    // Keys are lowercased, Ä included, and every "/" becomes a backslash. Paths that differ only
    // in case or separator therefore share one lock, while different notes get different locks.
    EXPECT_EQ(note::NoteSaveLocks::key_for("/Notes/\xC3\x84.NOTE"), "\\notes\\\xC3\xA4.note");
    auto& locks = note::NoteSaveLocks::process();
    EXPECT_EQ(locks.lock_for("/N/a.note"), locks.lock_for("/n\\A.note"));
    EXPECT_NE(locks.lock_for("/n/a.note"), locks.lock_for("/n/b.note"));
}

TEST(RemapMediaKeys, ReadableAndRawTopLevelObjects)
{
    std::string objects = tn::testing::image_json("media/old.png")
        + R"(,{"type":"sticker","media":"media/old.png","other":"media/old.png"})";
    auto document = note::parse_note_json(tn::testing::note_json_text(objects)).release_value();
    // Changes the readable image's media and the raw object's "media" field only; its "other"
    // field keeps the old key.
    note::remap_media_keys(document, { { "media/old.png", "media/0123456789abcdef.png" } });
    EXPECT_EQ(std::get<note::ImageObject>(document.canvas.objects.readable[0]).media, "media/0123456789abcdef.png");
    const json::Value& raw = document.canvas.objects.unreadable[0];
    EXPECT_EQ(raw.find("media")->as_string(), "media/0123456789abcdef.png");
    EXPECT_EQ(raw.find("other")->as_string(), "media/old.png");
}
