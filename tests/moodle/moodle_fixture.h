/*
 * Gives each Moodle pane test a fresh temporary folder that both APPDATA and XDG_DATA_HOME point
 * into, so the app folder and the key folder are created there. SetUp resets the shared session
 * and swaps its hooks: spawned work runs inline, each sleep is recorded and moves the fake clock
 * forward, and the clock returns `now`. TearDown detaches the recording app before resetting the
 * session, then deletes the folder.
 */
#pragma once

// A fresh application folder and key folder, the fake child views and a
// recording event sink, for the Moodle pane's tests.

#include "src/moodle/session.h"
#include "src/state/app_paths.h"
#include "support/fake_child_webviews.h"
#include "support/recording_app.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace tn::moodle {

using tn::testing::RecordingApp;

class MoodleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tn-moodle-XXXXXX";
        folder = mkdtemp(pattern);
        setenv("APPDATA", (folder / "ad").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "xdg").c_str(), 1);
        // Must follow both setenv calls, because the app paths are worked out from those
        // variables.
        paths = state::app_paths();
        reset_session();
        session().app = &app;
        session().spawn = [](std::function<void()> work) { work(); };
        // A wait of 20 seconds pushes 20 onto `slept` and adds 20 to `now`, so time passes for the
        // code under test without any real delay.
        session().sleep = [this](std::chrono::seconds wait) {
            slept.push_back(wait.count());
            now += wait.count();
        };
        session().clock = [this]() -> Result<int64_t> { return now; };
    }
    void TearDown() override
    {
        session().app = nullptr;
        reset_session();
        std::filesystem::remove_all(folder);
    }
    std::string log_text()
    {
        std::ifstream in(paths.root / "moodle-2fa-log.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    state::AppState paths;
    RecordingApp app;
    int64_t now = 1'700'000'010; // 20 s left in its window
    std::vector<int64_t> slept;
};

} // namespace tn::moodle
