#include "note/zip_fixture.h"
#include "records/json/reader.h"
#include "src/archive/zip_reader.h"
#include "src/atomic/sha256.h"
#include "src/note/git_sync_hooks.h"
#include "src/note/note_archive.h"
#include "src/note/note_save.h"
#include "src/platform/installed.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tn;

namespace {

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
    platform::ScopedInstall<note::GitSyncHooks> m_install { m_git };
};

struct Entry {
    std::string name;
    uint16_t method;
    std::string data;
};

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

} // namespace

TEST_F(NoteSave, OlderFormMediaAreRekeyedOnLoadAndSavedStoredUnderTheirKey)
{
    fs::path path = m_folder / "old.note";
    std::string picture = "\x89PNG not really";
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
    EXPECT_EQ(entries[1].name, key);
    EXPECT_EQ(entries[1].method, 0);
    EXPECT_EQ(entries[1].data, picture);
    EXPECT_EQ(m_git->calls, std::vector<std::string> { "written " + path.string() });
}

TEST_F(NoteSave, UnreadableObjectsOfTheDocumentAreKeptAfterTheUnknownOnes)
{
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
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.value().title, "Untitled 2");
    EXPECT_TRUE(saved.value().empty_named);
    auto reloaded = note::load_note(path.string()).release_value();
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
    EXPECT_TRUE(times.grant("/n/a.note", start));
    EXPECT_FALSE(times.grant("/n/a.note", start + std::chrono::seconds(599)));
    EXPECT_TRUE(times.grant("/n/b.note", start + std::chrono::seconds(1)));
    EXPECT_TRUE(times.grant("/n/a.note", start + std::chrono::seconds(600)));
    EXPECT_FALSE(times.grant("/n//a.note", start + std::chrono::seconds(601)));
}

TEST(NoteSaveLocks, SpellingsOfOneNoteShareALock)
{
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
    note::remap_media_keys(document, { { "media/old.png", "media/0123456789abcdef.png" } });
    EXPECT_EQ(std::get<note::ImageObject>(document.canvas.objects.readable[0]).media, "media/0123456789abcdef.png");
    const json::Value& raw = document.canvas.objects.unreadable[0];
    EXPECT_EQ(raw.find("media")->as_string(), "media/0123456789abcdef.png");
    EXPECT_EQ(raw.find("other")->as_string(), "media/old.png");
}
