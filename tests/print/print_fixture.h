/*
 * Shared setup for the print tests: it finds the built print page, writes files and notes, checks
 * processes, and runs external tools with their output captured. PrintRoadTest skips itself when
 * Chromium or the bundle is missing. It points the environment at the bundle, a temporary
 * local-app-data folder and the system Chromium with downloads turned off. It saves the global
 * road timings in SetUp and, after closing any kept browser, restores them in TearDown so timing
 * changes and kept browsers do not carry over between tests.
 */
#pragma once

// What the print road's tests share: a private cache folder, the real
// headless Chromium and the built print page, and notes written to disk.

#include "src/note/note_archive.h"
#include "src/platform/process.h"
#include "src/render_export/print_browser.h"
#include "src/render_export/road_timings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace tn::render_export::testing {

namespace fs = std::filesystem;

inline constexpr const char* kChromium = "/usr/bin/chromium";

// The bundle the application build made, or the one `npm run build:print` made.
inline fs::path built_print_bundle()
{
    // The first folder holding print.html wins; an empty path means neither exists, and SetUp
    // skips on that.
    for (fs::path folder :
        { fs::path(TN_SOURCE_ROOT) / "build-e2e" / "print", fs::path(TN_SOURCE_ROOT) / "ui" / "dist-print" })
        if (fs::is_regular_file(folder / "print.html"))
            return folder;
    return {};
}

inline std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void write_file(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A note file whose canvas holds `objects` (JSON text of canvas objects).
inline void write_note(const fs::path& path, const std::string& objects, const std::string& canvas_extra = "")
{
    // canvas_extra is placed just before "objects", so it must be JSON members ending in a comma,
    // such as "page_orientation":"landscape",.
    std::string text = R"({"format":"tessarine-note","version":1,"meta":{"created":"2026-01-05T09:00:00.000Z",)"
                       R"("modified":"2026-01-05T09:00:00.000Z","app_version":"1"},"canvas":{)"
        + canvas_extra + R"("objects":[)" + objects + "]}}";
    auto archive = note::build_note_archive(text, {});
    ASSERT_TRUE(archive) << archive.error().whole().text();
    write_file(path, *archive);
}

// words, like id, is pasted in without escaping, so it must not contain quotes or backslashes.
inline std::string text_object(const std::string& id, double x, double y, const std::string& words)
{
    return R"({"type":"text","id":")" + id + R"(","x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y)
        + R"(,"z":0,"width":500,"blocks":[{"kind":"p","runs":[{"text":")" + words + R"("}]}]})";
}

inline bool process_alive(int pid)
{
    // Signal 0 only checks that the process exists. The pid > 0 guard matters because kill with 0
    // or a negative number addresses a process group.
    return pid > 0 && ::kill(pid, 0) == 0;
}

inline std::string run_tool(const std::string& program, const std::vector<std::string>& arguments)
{
    auto run = platform::run_captured(program, arguments, "/", {});
    auto* done = std::get_if<platform::CapturedRun>(&run);
    // Standard output and error are joined; a program that cannot start gives text that matches
    // none of the tests' expectations.
    return done ? done->out + done->err : std::string("could not start ") + program;
}

class PrintRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kChromium))
            GTEST_SKIP() << "Chromium is not installed (scripts/setup installs it)";
        m_bundle = built_print_bundle();
        if (m_bundle.empty())
            GTEST_SKIP() << "the print page is not built (npm run build:print in ui/)";
        // Kept optional so a derived fixture can point the variable at another folder.
        m_dist.emplace("TESSARINE_PRINT_DIST", m_bundle.string());
        m_saved = road_timings();
    }
    void TearDown() override
    {
        // Closes the kept browser before restoring the timings, so the close runs under the test's
        // own timings.
        close_kept_browser();
        road_timings() = m_saved;
    }

    tn::testing::TempFolder m_folder;
    // Members are built in declaration order, so m_folder exists before its paths are handed to
    // these variables.
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
    tn::testing::ScopedEnv m_browser { "TESSARINE_BROWSER", kChromium };
    tn::testing::ScopedEnv m_no_download { "TESSARINE_NO_DOWNLOAD", "1" };
    fs::path m_bundle;
    std::optional<tn::testing::ScopedEnv> m_dist;
    RoadTimings m_saved;
};

} // namespace tn::render_export::testing
