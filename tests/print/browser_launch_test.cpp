// Launching the print browser: the DevTools pipe, browsers that fail, stale
// browsers on our profile, the start ahead of a job, and the pinned build's
// download.

#include "print_fixture.h"
#include "src/platform/app_handle.h"
#include "src/render_export/export_jobs.h"
#include "src/render_export/pinned_browser.h"
#include "src/render_export/print_server.h"

#include <future>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace tn::render_export::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Saves the global road timings before each test and restores them afterwards, so a shortened wait
// in one test does not carry into the next. It also closes any kept browser, so no test leaves a
// browser behind.
class BrowserLaunch : public ::testing::Test {
protected:
    void SetUp() override { m_saved = road_timings(); }
    void TearDown() override
    {
        close_kept_browser();
        road_timings() = m_saved;
    }
    // Writes a shell script that only the owner can run, to stand in for a browser executable.
    fs::path script(const std::string& name, const std::string& body)
    {
        fs::path path = m_folder / name;
        write_file(path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
    RoadTimings m_saved;
};

TEST_F(BrowserLaunch, ABrowserThatEndsAtOnceIsNoticedWhenItsPipeCloses)
{
    // The script exits at once. The launch must notice its pipe closing and fail in well under 3
    // seconds rather than sit out the launch wait.
    fs::path quitter = script("quitter", "exit 0");
    auto started = Clock::now();
    auto launched = launch_headless_browser(quitter);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().text(), "browser exited before DevTools opened");
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
}

TEST_F(BrowserLaunch, ABrowserThatNeverAnswersIsStoppedAfterTheLaunchWait)
{
    // The launch wait is cut to 800 ms because the script never opens the pipe. A browser_pid of 0
    // afterwards shows the stopped process is not left recorded as a job's browser.
    road_timings().launch_wait = std::chrono::milliseconds(800);
    fs::path mute = script("mute", "exec sleep 300");
    auto launched = launch_headless_browser(mute);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().text(), "browser did not answer on its DevTools pipe");
    EXPECT_EQ(export_jobs().browser_pid.load(), 0u);
}

TEST_F(BrowserLaunch, AFailedFirstLaunchEndsAStaleBrowserOnTheProfile)
{
    road_timings().cleanup_pause = std::chrono::milliseconds(50);
    std::string profile_argument = "--user-data-dir=" + browser_profile_folder().string();
    // Shells that keep their argument lists while they wait.
    auto stale = platform::spawn_quiet("sh", { "-c", "sleep 300; true", "sh", profile_argument });
    auto bystander = platform::spawn_quiet("sh", { "-c", "sleep 300; true", "sh", profile_argument + "-other" });
    ASSERT_TRUE(stale && bystander);
    auto obtained = obtain_print_browser(script("quitter", "exit 0"));
    ASSERT_FALSE(obtained);
    EXPECT_EQ(obtained.error().text(), "browser exited before DevTools opened");
    int status = 0;
    // A blocking waitpid that returns the stale pid with a signalled status shows the failed
    // launch's cleanup killed it.
    EXPECT_EQ(::waitpid(*stale, &status, 0), *stale);
    EXPECT_TRUE(WIFSIGNALED(status));
    ::kill(-*stale, SIGKILL);
    // WNOHANG returning 0 means the bystander is still running: only an exact profile match is
    // ended.
    EXPECT_EQ(::waitpid(*bystander, &status, WNOHANG), 0);
    platform::kill_group_and_reap(*bystander);
}

TEST_F(BrowserLaunch, ChromiumAnswersOnItsPipeInAPrivateProfileAndClosesWithTheKeptSlot)
{
    if (!fs::exists(kChromium))
        GTEST_SKIP() << "Chromium is not installed (scripts/setup installs it)";
    auto browser = launch_headless_browser(kChromium);
    ASSERT_TRUE(browser) << browser.error().text();
    EXPECT_EQ(export_jobs().browser_pid.load(), static_cast<uint32_t>(browser->pid));
    // Browser.getVersion is a DevTools command. A reply with a product field proves the browser
    // answers over the pipe.
    auto version = browser->pipe->call(0, 7, "Browser.getVersion", json::Value(json::Object()));
    ASSERT_TRUE(version) << version.error().text();
    EXPECT_NE(version->find("product"), nullptr);
    struct stat profile { };
    ASSERT_EQ(::stat(browser_profile_folder().c_str(), &profile), 0);
    EXPECT_EQ(profile.st_mode & 0777, 0700u);
    // Chromium writes DevToolsActivePort when it listens on a port. Its absence fits a browser
    // reached only through the pipe.
    EXPECT_FALSE(fs::exists(browser_profile_folder() / "DevToolsActivePort"));
    // Keeping moves the browser from the job to the kept slot: browser_pid clears while
    // kept_browser_pid holds it, and closing the slot ends the process.
    keep_print_browser(*browser, kChromium);
    EXPECT_EQ(export_jobs().browser_pid.load(), 0u);
    EXPECT_EQ(kept_browser_pid(), browser->pid);
    close_kept_browser();
    EXPECT_FALSE(process_alive(browser->pid));
    EXPECT_EQ(kept_browser_pid(), 0);
}

// Chromium behind a wrapper that writes its process id (which stays the
// browser's) to a list of launches and holds until its gate file is there.
class StartAhead : public BrowserLaunch {
protected:
    // The script appends its own pid ($$) to the launch list and checks every 50 ms for the gate
    // file. It then execs Chromium, so the recorded pid becomes the browser's. Passing true writes
    // the gate first, so the wrapper never waits.
    fs::path wrapper(bool gate_open)
    {
        if (gate_open)
            write_file(m_gate, "");
        return script("browser",
            "echo $$ >> '" + m_launches.string() + "'\nwhile [ ! -e '" + m_gate.string()
                + "' ]; do sleep 0.05; done\nexec " + kChromium + " \"$@\"");
    }
    // Reads the launch list as whitespace-separated integers, one per run of the wrapper, in the
    // order they ran.
    std::vector<int> launches() const
    {
        std::vector<int> pids;
        std::istringstream lines(read_file(m_launches));
        for (int pid = 0; lines >> pid;)
            pids.push_back(pid);
        return pids;
    }
    // Polls until `done` holds or a minute has passed; answers whether it held.
    template<typename Done>
    static bool eventually(Done done)
    {
        auto deadline = Clock::now() + std::chrono::minutes(1);
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    fs::path m_launches = m_folder / "launches";
    fs::path m_gate = m_folder / "gate";
};

TEST_F(StartAhead, TheBrowserStartedAheadIsKeptAndServesTheNextJob)
{
    if (!fs::exists(kChromium))
        GTEST_SKIP() << "Chromium is not installed (scripts/setup installs it)";
    fs::path browser = wrapper(true);
    ASSERT_TRUE(start_print_browser_ahead(browser));
    // One start at a time, and none while a browser is kept.
    EXPECT_FALSE(start_print_browser_ahead(browser));
    // The start ahead runs in the background, so the test polls until the browser reaches the kept
    // slot.
    ASSERT_TRUE(eventually([] { return kept_browser_pid() != 0; }));
    int kept = kept_browser_pid();
    // Exactly one run of the wrapper, and its pid is the kept browser's, shows the start ahead
    // launched once and kept that process.
    EXPECT_EQ(launches(), std::vector<int> { kept });
    EXPECT_EQ(export_jobs().browser_pid.load(), 0u) << "a browser started ahead serves no job yet";
    EXPECT_FALSE(start_print_browser_ahead(browser));

    // The job takes the kept browser instead of launching: same pid, the slot emptied, and no new
    // line in the launch list.
    auto obtained = obtain_print_browser(browser, 0);
    ASSERT_TRUE(obtained) << obtained.error().text();
    EXPECT_EQ(obtained->pid, kept);
    EXPECT_EQ(export_jobs().browser_pid.load(), static_cast<uint32_t>(kept));
    EXPECT_EQ(kept_browser_pid(), 0);
    EXPECT_EQ(launches(), std::vector<int> { kept });
    // Handing the browser back to the slot lets TearDown's close_kept_browser end it.
    keep_print_browser(*obtained, browser);
}

TEST_F(StartAhead, AJobArrivingDuringTheStartWaitsForThatBrowser)
{
    if (!fs::exists(kChromium))
        GTEST_SKIP() << "Chromium is not installed (scripts/setup installs it)";
    // The gate stays shut, so the started browser hangs inside the wrapper until the test opens
    // it.
    fs::path browser = wrapper(false);
    ASSERT_TRUE(start_print_browser_ahead(browser));
    ASSERT_TRUE(eventually([&] { return launches().size() == 1; }));
    auto job = std::async(std::launch::async, [&] { return obtain_print_browser(browser, 0); });
    // While the start is unfinished, the job must still be waiting after 300 ms. Writing the gate
    // lets the start finish, and the job must then get that same browser rather than launch a
    // second one.
    EXPECT_EQ(job.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    write_file(m_gate, "");
    auto obtained = job.get();
    ASSERT_TRUE(obtained) << obtained.error().text();
    EXPECT_EQ(launches(), std::vector<int> { obtained->pid });
    EXPECT_EQ(kept_browser_pid(), 0);
    EXPECT_TRUE(process_alive(obtained->pid));
    // This browser went to the job and not to the kept slot, so it is shut down directly.
    shutdown_print_browser(*obtained);
}

TEST_F(StartAhead, ClosingEndsABrowserStillStarting)
{
    // With the gate shut, Chromium never runs, so closing must end the wrapper process while it
    // still waits.
    fs::path browser = wrapper(false);
    ASSERT_TRUE(start_print_browser_ahead(browser));
    ASSERT_TRUE(eventually([&] { return launches().size() == 1; }));
    int pid = launches().front();
    auto started = Clock::now();
    close_kept_browser();
    // Closing must not wait out the launch wait for a start that has not answered yet.
    EXPECT_LT(Clock::now() - started, road_timings().launch_wait);
    EXPECT_FALSE(process_alive(pid));
    EXPECT_EQ(kept_browser_pid(), 0);
    // A start after the close is not refused.
    EXPECT_TRUE(start_print_browser_ahead(script("quitter", "exit 0")));
}

TEST_F(StartAhead, AFailedStartIsDroppedAndTheJobLaunchesAsBefore)
{
    road_timings().cleanup_pause = std::chrono::milliseconds(50);
    // The quitter records its pid on every run, so the launch list counts every attempt.
    fs::path quitter = script("quitter", "echo $$ >> '" + m_launches.string() + "'\nexit 0");
    ASSERT_TRUE(start_print_browser_ahead(quitter));
    auto obtained = obtain_print_browser(quitter, 0);
    ASSERT_FALSE(obtained);
    EXPECT_EQ(obtained.error().text(), "browser exited before DevTools opened");
    // The start ahead, then the job's launch and its retry.
    EXPECT_EQ(launches().size(), 3u);
    EXPECT_EQ(kept_browser_pid(), 0);
}

// prepare_pdf_export starts a browser only where the export would print
// through one. A start it began shows as a second start being refused.
TEST_F(StartAhead, PreparingAnExportStartsTheBrowserOnlyWhenTheBrowserRoadWouldPrint)
{
    if (!fs::exists(kChromium))
        GTEST_SKIP() << "Chromium is not installed (scripts/setup installs it)";
    // Gives the export a print bundle with a print.html, found through TESSARINE_PRINT_DIST.
    fs::path bundle = m_folder / "bundle";
    write_file(bundle / "print.html", "<!doctype html>");
    fs::path empty = m_folder / "no-programs";
    fs::create_directories(empty);
    tn::testing::ScopedEnv dist("TESSARINE_PRINT_DIST", bundle.string());
    fs::path browser = wrapper(true);
    fs::path quitter = script("quitter", "exit 0");
    // Each row sets the render switch, whether a browser is named, and whether another job holds
    // the browser job lock. It also states whether prepare_pdf_export should begin a start.
    struct Case {
        const char* name;
        const char* render;
        bool has_browser;
        bool job_running;
        bool starts;
    };
    for (const Case& c : {
             Case { "browser road", "1", true, false, true },
             Case { "render turned off", "0", true, false, false },
             Case { "no browser", "1", false, false, false },
             Case { "a job is running", "1", true, true, false },
         }) {
        SCOPED_TRACE(c.name);
        tn::testing::ScopedEnv render("TESSARINE_RENDER", c.render);
        tn::testing::ScopedEnv named("TESSARINE_BROWSER", c.has_browser ? browser.string() : "");
        // Without PATH's browsers; the wrapper's Chromium still needs PATH.
        std::optional<tn::testing::ScopedEnv> path;
        if (!c.has_browser)
            path.emplace("PATH", empty.string());
        std::promise<void> locked;
        std::promise<void> release;
        std::thread job;
        if (c.job_running) {
            // The thread holds browser_job_lock until released. The locked promise makes sure the
            // lock is taken before prepare_pdf_export runs.
            job = std::thread([&] {
                std::scoped_lock lock(browser_job_lock());
                locked.set_value();
                release.get_future().wait();
            });
            locked.get_future().wait();
        }
        prepare_pdf_export();
        // If prepare_pdf_export began a start, this second start is refused and returns false, so
        // the negated result equals c.starts. Otherwise the quitter's start goes ahead, and its
        // process exits without ever touching the launch list.
        EXPECT_EQ(!start_print_browser_ahead(quitter), c.starts);
        if (job.joinable()) {
            release.set_value();
            job.join();
        }
        // A start that was begun must reach the kept slot before closing, so each row ends with no
        // browser kept.
        if (c.starts)
            EXPECT_TRUE(eventually([] { return kept_browser_pid() != 0; }));
        close_kept_browser();
    }
    // Only the wrapper writes to the launch list, so one line means only the browser road row
    // started a browser.
    EXPECT_EQ(launches().size(), 1u);
}

// Stands in for the application and records each emit_json call as the event name, a space, and
// the JSON. A mutex guards the list because the test reads events while a download may still be
// emitting them.
class RecordingApp final : public platform::AppHandle {
public:
    void emit(std::string_view, const json::Value&, platform::EventTarget) override { }
    void emit_json(std::string_view event, const std::string& json, platform::EventTarget) override
    {
        std::scoped_lock lock(m_lock);
        events.push_back(std::string(event) + " " + json);
    }
    void show_main_window() override { }
    void set_tray_visible(bool) override { }
    void request_exit(int) override { }
    std::string version() const override { return "1.3.28"; }
    std::vector<std::string> taken()
    {
        std::scoped_lock lock(m_lock);
        return events;
    }
    void clear()
    {
        std::scoped_lock lock(m_lock);
        events.clear();
    }

private:
    std::mutex m_lock;
    std::vector<std::string> events;
};

// Splits each digest byte into its high and low nibble. For example, byte 0x3c gives "3c", so the
// 32-byte digest becomes 64 lowercase hex characters.
std::string sha256_hex(const std::string& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    std::string out;
    for (unsigned char byte : digest) {
        const char* digits = "0123456789abcdef";
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// The pinned archive: a wrapper that leaves a marker and runs Chromium.
class PinnedDownload : public PrintRoadTest {
protected:
    // Builds the archive: a wrapper at the folder and executable names the pinned build uses,
    // which touches a marker and then execs Chromium. The -0 flag stores files without
    // compression, so the 300000-byte filler keeps the archive at least that large.
    void SetUp() override
    {
        PrintRoadTest::SetUp();
        if (IsSkipped())
            return;
        fs::path tree = m_folder / "zip";
        fs::path wrapper = tree / "chrome-headless-shell-linux64" / "chrome-headless-shell";
        write_file(
            wrapper, "#!/bin/sh\ntouch '" + (m_folder / "marker").string() + "'\nexec " + kChromium + " \"$@\"\n");
        fs::permissions(wrapper, fs::perms::owner_all);
        write_file(tree / "filler.bin", std::string(300000, 'x'));
        fs::create_directories(m_folder / "served");
        ASSERT_EQ(run_tool("sh", { "-c", "cd '" + tree.string() + "' && zip -q -r -0 ../served/build.zip ." }), "");
        m_archive = read_file(m_folder / "served" / "build.zip");
        // The archive is served over HTTP from the served folder, and build() points the pinned
        // URL at it.
        m_server = PrintServer::start(PrintSite { m_folder / "served", "{}", {}, {} }).release_value();
        // The first handle handed over stays for the life of the process.
        static RecordingApp app;
        app.clear();
        m_app = &app;
        set_render_app_handle(m_app);
    }
    void TearDown() override
    {
        // Restores the pinned build saved when the fixture was constructed, so a test's fake build
        // does not outlive it.
        set_pinned_build(m_pinned);
        PrintRoadTest::TearDown();
    }
    // The expected size is the real archive's, so only the digest argument decides whether the
    // check passes.
    PinnedBuild build(const std::string& digest) const
    {
        return PinnedBuild { "158.0.8127.88", m_server->base_address() + "build.zip", "chrome-headless-shell-linux64",
            "chrome-headless-shell", m_archive.size(), digest };
    }
    // Picks the recorded events whose JSON contains the given state value.
    std::vector<std::string> events_of(const std::string& state)
    {
        std::vector<std::string> matching;
        for (const auto& event : m_app->taken())
            if (event.find("\"state\":\"" + state + "\"") != std::string::npos)
                matching.push_back(event);
        return matching;
    }

    RecordingApp* m_app = nullptr;
    std::string m_archive;
    std::unique_ptr<PrintServer> m_server;
    PinnedBuild m_pinned = pinned_build();
};

TEST_F(PinnedDownload, TheCheckedBuildIsUnpackedAndPrintsTheNextJob)
{
    set_pinned_build(build(sha256_hex(m_archive)));
    // An older version folder and an unrelated file: after the download, the old version is
    // removed and the unrelated file is kept.
    fs::create_directories(render_folder() / "157.0.0.1");
    write_file(render_folder() / "notes.txt", "kept");
    prefetch_pinned_browser();
    std::vector<std::string> events = m_app->taken();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), R"(render-download {"state":"running","percent":0})");
    EXPECT_EQ(events.back(), R"(render-download {"state":"done","percent":100})");
    int last = 0;
    // Skips the first and last events. Between them, progress must rise strictly and stay at 99 or
    // below, since only the final event reports 100.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        // Adding 10 skips the ten characters of "percent": with its quotes and colon. stoi then
        // stops at the closing brace.
        int percent = std::stoi(events[i].substr(events[i].find("\"percent\":") + 10));
        EXPECT_GT(percent, last) << events[i];
        EXPECT_LE(percent, 99);
        last = percent;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(render_folder()))
        left.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string> { "158.0.8127.88/", "notes.txt" }));

    // With no browser named, the next job runs the unpacked build.
    tn::testing::ScopedEnv unnamed("TESSARINE_BROWSER", "");
    // With no browser named, the search returns the executable unpacked from the pinned build.
    EXPECT_EQ(find_print_browser(), pinned_executable(pinned_build()));
    fs::path png = m_folder / "area.png";
    auto drawn = render_area_via_browser({}, 0, 0, 100, 50, 96, png);
    ASSERT_TRUE(drawn) << drawn.error().text();
    // The marker exists only if the render ran the wrapper from the downloaded archive.
    EXPECT_TRUE(fs::exists(m_folder / "marker"));
}

TEST_F(PinnedDownload, AWrongDigestLeavesNothingAndIsNotTriedAgain)
{
    // A digest the served archive does not have, so verification must fail.
    set_pinned_build(build(std::string(64, '0')));
    tn::testing::ScopedEnv unnamed("TESSARINE_BROWSER", "");
    tn::testing::ScopedEnv allowed("TESSARINE_NO_DOWNLOAD", "");
    ::unsetenv("TESSARINE_NO_DOWNLOAD");
    ::testing::internal::CaptureStderr();
    // The search starts the download once and goes on with Chromium on PATH.
    EXPECT_TRUE(find_print_browser());
    // Polls for up to 200 × 25 ms = 5 seconds for the background download to report its error.
    for (int i = 0; i < 200 && events_of("error").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // A second search must not start another download. After a 300 ms pause, there must still be
    // exactly one diagnostic line and one error event.
    EXPECT_TRUE(find_print_browser());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string diagnostics = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(diagnostics,
        "tessarine-render: could not get the pinned browser: the download does not match the pinned hash\n");
    EXPECT_EQ(events_of("error"), (std::vector<std::string> { R"(render-download {"state":"error","percent":0})" }));
    EXPECT_EQ(events_of("running").front(), R"(render-download {"state":"running","percent":0})");
    // Neither a partial download nor an unpacked folder is left after the failed check.
    EXPECT_FALSE(fs::exists(render_folder() / "158.0.8127.88.zip.part"));
    EXPECT_FALSE(fs::exists(render_folder() / "158.0.8127.88"));
}

} // namespace
} // namespace tn::render_export::testing
