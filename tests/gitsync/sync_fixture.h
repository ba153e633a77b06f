#pragma once

// Sync turned on for one folder through the real settings file, events
// recorded, and the merge driver of the tests registered.

#include "gitsync/git_fixture.h"
#include "records/app/settings.h"
#include "src/atomic/atomic_write.h"
#include "src/gitsync/managed_files.h"
#include "src/gitsync/note_tracking.h"
#include "src/gitsync/pass_runner.h"
#include "src/gitsync/sync_status.h"
#include "support/recording_app.h"

namespace tn::testing {

// One per process: the sync keeps the first handle it is given.
inline RecordingApp& sync_app()
{
    static RecordingApp app;
    static bool installed = (gitsync::set_sync_app(app), true);
    (void)installed;
    return app;
}

class SyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gitsync::set_merge_driver_program_for_tests(std::filesystem::path(TN_TEST_MERGE_DRIVER));
        gitsync::reset_note_tracking_for_tests();
        m_app.take();
    }
    void TearDown() override
    {
        gitsync::set_merge_driver_program_for_tests(std::nullopt);
        gitsync::set_sync_delays_for_tests({});
    }

    // Turns sync on for `folder`, or off when empty.
    void sync_folder(const std::filesystem::path& folder, bool pdf_copies = false)
    {
        app::Settings settings = app::default_settings();
        settings.git_sync = !folder.empty();
        if (!folder.empty())
            settings.git_sync_dir = folder.string();
        settings.pdf_copies = pdf_copies;
        std::filesystem::path file = m_world.root() / "ad" / "Tessarine" / "settings.json";
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(atomic::write_file_atomic(file, app::write_settings_pretty(settings), atomic::Backup::No));
    }

    // A note with objects p1 and p2 on the remote, and clones A and B of it.
    void seed_two_clones()
    {
        auto seed = m_world.clone("seed");
        write_note(seed / "notes" / "lecture.note", { text_object("p1", 1), text_object("p2", 1) });
        git(seed, { "add", "-A" });
        git(seed, { "commit", "-q", "-m", "seed" });
        git(seed, { "push", "-q", "origin", "main" });
        m_a = m_world.clone("A");
        m_b = m_world.clone("B");
    }

    gitsync::GitSyncStatus pass_in(const std::filesystem::path& folder)
    {
        sync_folder(folder);
        return gitsync::run_git_sync();
    }

    GitWorld m_world;
    ScopedEnv m_appdata { "APPDATA", (m_world.root() / "ad").string() };
    ScopedEnv m_local { "LOCALAPPDATA", (m_world.root() / "la").string() };
    RecordingApp& m_app = sync_app();
    std::filesystem::path m_a, m_b;
};

} // namespace tn::testing
