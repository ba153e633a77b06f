// The print road end to end with the real headless Chromium on 127.0.0.1:
// notes printed to PDF, cancellation, the kept browser and area pictures.

#include "print_fixture.h"
#include "records/json/reader.h"
#include "records/text/base64.h"
#include "src/commands/export/export_bodies.h"
#include "src/picture/picture.h"
#include "src/render_export/area_shots.h"
#include "src/render_export/export_jobs.h"
#include "src/render_export/road_stages.h"

#include <atomic>
#include <chrono>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace tn::render_export::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Arguments for one merged PDF export with page numbers on, taking the notes in the given order.
app::ExportMergedArgs merged(const std::vector<fs::path>& notes, const fs::path& dest)
{
    app::ExportMergedArgs args;
    for (const auto& note : notes)
        args.note_paths.push_back(note.string());
    args.dest = dest.string();
    args.format = "pdf";
    args.page_numbers = true;
    return args;
}

// The first note's second text at y 1300 runs onto a second portrait page, and the landscape note
// adds a third page whose width and height are swapped, giving three pages in all.
TEST_F(PrintRoadTest, NotesPrintIntoOnePdfWithTheirSheetsHeadersAndNumbers)
{
    fs::path first = m_folder / "notes" / "Lecture.note";
    fs::path second = m_folder / "notes" / "Wide.note";
    write_note(first, text_object("a", 0, 0, "Alpha words") + "," + text_object("b", 0, 1300, "Beta words"));
    write_note(second, text_object("c", 0, 0, "Gamma words"), R"("page_orientation":"landscape",)");
    fs::path dest = m_folder / "out" / "Week.pdf";
    app::ExportMergedArgs args = merged({ first, second }, dest);
    // The header is keyed by the note's path, and its text must show up in the PDF.
    args.title_headers = std::map<std::string, std::string> { { first.string(), "Week 1" } };

    // Taken before the export, so exactly one new record must follow.
    size_t jobs_before = last_road_stages().count;
    ::testing::internal::CaptureStderr();
    auto exported = commands::export_notes_merged_blocking(args);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(exported) << exported.error().text();
    // The job's stages are on record for the benchmarks: a new browser, the file as written.
    RecordedStages recorded = last_road_stages();
    EXPECT_EQ(recorded.count, jobs_before + 1);
    EXPECT_TRUE(recorded.stages.new_browser);
    EXPECT_EQ(recorded.stages.written_bytes, fs::file_size(dest));
    EXPECT_EQ(recorded.stages.printed_bytes, fs::file_size(dest)); // nothing to stamp
    EXPECT_GT(recorded.stages.launch.count(), 0);
    EXPECT_GT(recorded.stages.ready.count(), 0);
    EXPECT_GT(recorded.stages.print.count(), 0);

    EXPECT_NE(
        run_tool("qpdf", { "--check", dest.string() }).find("No syntax or stream encoding errors"), std::string::npos);
    std::string info = run_tool("pdfinfo", { "-f", "1", "-l", "3", dest.string() });
    for (const char* expected :
        { R"(Producer:\s+Skia/PDF)", R"(Pages:\s+3\n)", R"(Page\s+1 size:\s+595.92 x 841.92 pts)",
            R"(Page\s+2 size:\s+595.92 x 841.92 pts)", R"(Page\s+3 size:\s+841.92 x 595.92 pts)" })
        EXPECT_TRUE(std::regex_search(info, std::regex(expected))) << expected << " in " << info;
    std::string words = run_tool("pdftotext", { "-raw", dest.string(), "-" });
    // "1 / 3" and "3 / 3" are the page numbers that page_numbers turns on.
    for (const char* expected : { "Week 1", "1 / 3", "3 / 3", "Alpha words", "Beta words", "Gamma words" })
        EXPECT_NE(words.find(expected), std::string::npos) << expected << " in " << words;
    std::string fonts = run_tool("pdffonts", { dest.string() });
    std::istringstream rows(fonts);
    std::string row;
    int font_rows = 0;
    // Header and rule lines are skipped; every remaining row is a font, and each must contain "
    // yes ", which the embedded column shows for embedded fonts.
    while (std::getline(rows, row)) {
        if (row.starts_with("name") || row.starts_with("----"))
            continue;
        ++font_rows;
        EXPECT_NE(row.find(" yes "), std::string::npos) << "not embedded: " << row;
    }
    EXPECT_GT(font_rows, 0) << fonts;

    // The browser stays for the next job, and a cancel after the job leaves it alone.
    int kept = kept_browser_pid();
    EXPECT_TRUE(process_alive(kept));
    // With no job running, a cancel must not touch the kept browser.
    cancel_export();
    EXPECT_TRUE(process_alive(kept));
    fs::path again = m_folder / "out" / "Again.pdf";
    ASSERT_TRUE(commands::export_notes_merged_blocking(merged({ second }, again)));
    // The second job reuses the same process and records that no new browser was started.
    EXPECT_EQ(kept_browser_pid(), kept);
    EXPECT_FALSE(last_road_stages().stages.new_browser);
    close_kept_browser();
    EXPECT_FALSE(process_alive(kept));
}

// Replaces the bundle with a page that never becomes ready, so a job stays in its wait for the
// page. It also writes one note and puts an earlier file at the destination, which a failed export
// must leave as it is.
class NeverReadyPage : public PrintRoadTest {
protected:
    void SetUp() override
    {
        PrintRoadTest::SetUp();
        if (IsSkipped())
            return;
        write_file(m_never / "print.html", "<!doctype html><title>never</title><p>waiting</p>");
        m_dist.reset();
        m_dist.emplace("TESSARINE_PRINT_DIST", m_never.string());
        write_note(m_note, text_object("a", 0, 0, "Alpha words"));
        write_file(m_dest, "earlier export");
    }
    fs::path m_never = m_folder / "never";
    fs::path m_note = m_folder / "notes" / "Lecture.note";
    fs::path m_dest = m_folder / "out" / "Lecture.pdf";
};

TEST_F(NeverReadyPage, ACancelStopsTheJobAndItsBrowserAndKeepsTheEarlierFile)
{
    // Cancelled a second after the browser began serving the job.
    uint32_t serving = 0;
    Clock::time_point cancelled_at;
    std::thread canceller([&] {
        // Polls browser_pid every 25 ms for up to 800 tries, about 20 s, until a browser serves
        // the job.
        for (int i = 0; i < 800 && !serving; ++i) {
            serving = export_jobs().browser_pid.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cancelled_at = Clock::now();
        cancel_export();
    });
    ::testing::internal::CaptureStderr();
    auto exported = commands::export_notes_merged_blocking(merged({ m_note }, m_dest));
    auto ended = Clock::now();
    std::string diagnostics = ::testing::internal::GetCapturedStderr();
    canceller.join();
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error().text(), "Export cancelled");
    // The export must end within 2 s of the cancel.
    EXPECT_LT(ended - cancelled_at, std::chrono::milliseconds(2000));
    EXPECT_EQ(read_file(m_dest), "earlier export");
    EXPECT_EQ(diagnostics, "");
    ASSERT_NE(serving, 0u);
    // The browser that served the cancelled job must be gone, and nothing is kept for later jobs.
    EXPECT_FALSE(process_alive(static_cast<int>(serving)));
    EXPECT_EQ(kept_browser_pid(), 0);
}

// The processes of the browser's process group.
std::set<int> group_of(int leader)
{
    std::set<int> members;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat = read_file(entry.path() / "stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        int parent = 0;
        int group = 0;
        rest >> state >> parent >> group;
        if (group == leader)
            members.insert(std::stoi(name));
    }
    return members;
}

// Whether every process of the group has ended (and been reaped) within `limit`.
bool group_ends_within(int leader, std::chrono::milliseconds limit)
{
    // Polls every 25 ms. An empty group means every member has exited and been reaped.
    auto end = Clock::now() + limit;
    while (!group_of(leader).empty()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}

// Listening TCP sockets as `ss` shows them, with their owners' process ids.
std::vector<std::pair<std::string, std::set<int>>> listening_sockets()
{
    std::vector<std::pair<std::string, std::set<int>>> sockets;
    // -l listening, -t TCP, -n numeric, -p owning processes, -H no header; each pid=N on a line is
    // collected.
    std::istringstream lines(run_tool("ss", { "-ltnpH" }));
    std::string line;
    std::regex owner(R"(pid=(\d+))");
    while (std::getline(lines, line)) {
        std::set<int> pids;
        for (std::sregex_iterator it(line.begin(), line.end(), owner), end; it != end; ++it)
            pids.insert(std::stoi((*it)[1]));
        sockets.emplace_back(line, pids);
    }
    return sockets;
}

// Runs curl as uid and gid 65534 with no supplementary groups and prints only the HTTP status
// code.
std::string as_nobody_status(const std::string& address)
{
    return run_tool("setpriv",
        { "--reuid=65534", "--regid=65534", "--clear-groups", "curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
            address });
}

TEST_F(NeverReadyPage, ASecondUserFindsNoDevToolsPortAndNoJobDuringAndAfterAnExport)
{
    // setpriv can only change to another user when run as root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing to another user needs root";
    std::atomic<bool> checked { false };
    std::thread watcher([&] {
        uint32_t serving = 0;
        for (int i = 0; i < 800 && !serving; ++i) {
            serving = export_jobs().browser_pid.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        EXPECT_NE(serving, 0u);
        // The page has been asked for by now; the browser has had time to open whatever it opens.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // The browser's pid leads its process group, so this set holds every browser process.
        std::set<int> browser = group_of(static_cast<int>(serving));
        EXPECT_FALSE(browser.empty());
        std::string our_port;
        for (const auto& [line, pids] : listening_sockets()) {
            for (int pid : pids)
                EXPECT_FALSE(browser.contains(pid)) << "the browser listens: " << line;
            if (pids.contains(::getpid()) && line.find("127.0.0.1:") != std::string::npos) {
                size_t at = line.find("127.0.0.1:") + 10;
                our_port = line.substr(at, line.find(' ', at) - at);
            }
        }
        // The job's print server is there, but it answers nobody without the token.
        EXPECT_FALSE(our_port.empty());
        // Without the token every path, whether real or not, must answer 404.
        for (const char* path : { "/job.json", "/", "/print.html", "/media/x.png" })
            EXPECT_EQ(as_nobody_status("http://127.0.0.1:" + our_port + path), "404") << path;
        // Nor may that user look into the browser's profile.
        struct stat profile { };
        EXPECT_EQ(::stat(browser_profile_folder().c_str(), &profile), 0);
        // Only the owner may enter or read the profile folder.
        EXPECT_EQ(profile.st_mode & 0777, 0700u);
        checked = true;
        // Ends the never-ready job once the checks are done, so the export returns.
        cancel_export();
    });
    auto exported = commands::export_notes_merged_blocking(merged({ m_note }, m_dest));
    watcher.join();
    EXPECT_TRUE(checked.load());
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error().text(), "Export cancelled");
}

TEST_F(PrintRoadTest, AKeptBrowserListensNowhereAndAStoppedOneIsClosedWithinTheCloseWait)
{
    fs::path note = m_folder / "notes" / "Lecture.note";
    write_note(note, text_object("a", 0, 0, "Alpha words"));
    ASSERT_TRUE(commands::export_notes_merged_blocking(merged({ note }, m_folder / "out" / "Lecture.pdf")));
    int kept = kept_browser_pid();
    ASSERT_TRUE(process_alive(kept));
    std::set<int> browser = group_of(kept);
    for (const auto& [line, pids] : listening_sockets())
        for (int pid : pids)
            EXPECT_FALSE(browser.contains(pid)) << "the kept browser listens: " << line;
    // At exit a hung browser holds nobody up: a second's grace, then its group is killed.
    ::kill(-kept, SIGSTOP);
    auto started = Clock::now();
    close_kept_browser();
    // The close must return within 2 s even though the browser is stopped.
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(2000));
    EXPECT_FALSE(process_alive(kept));
    // The kill must also reach and reap every other process of the group.
    EXPECT_TRUE(group_ends_within(kept, std::chrono::seconds(5)));
}

TEST_F(NeverReadyPage, ACancelAgainstAStoppedBrowserAnswersAtOnceAndTheBrowserGoes)
{
    uint32_t serving = 0;
    std::chrono::nanoseconds cancel_took {};
    Clock::time_point cancelled_at;
    std::thread canceller([&] {
        for (int i = 0; i < 800 && !serving; ++i) {
            serving = export_jobs().browser_pid.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ASSERT_NE(serving, 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // A hung browser: stopped, it answers nothing and reads nothing.
        ::kill(-static_cast<pid_t>(serving), SIGSTOP);
        cancelled_at = Clock::now();
        cancel_export();
        cancel_took = Clock::now() - cancelled_at;
    });
    auto exported = commands::export_notes_merged_blocking(merged({ m_note }, m_dest));
    canceller.join();
    EXPECT_LT(cancel_took, std::chrono::milliseconds(100));
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error().text(), "Export cancelled");
    auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(cancelled_at + std::chrono::seconds(5) - Clock::now());
    EXPECT_TRUE(group_ends_within(static_cast<int>(serving), left)) << "the stopped browser outlived the cancel by 5 s";
    EXPECT_FALSE(process_alive(static_cast<int>(serving)));
    EXPECT_EQ(read_file(m_dest), "earlier export");
}

TEST_F(NeverReadyPage, APageThatNeverGetsReadyFallsBackToTheBuiltInWriter)
{
    // A 1500 ms page limit makes the fallback to the built-in writer come quickly.
    road_timings().page_ready = std::chrono::milliseconds(1500);
    ::testing::internal::CaptureStderr();
    auto exported = commands::export_notes_merged_blocking(merged({ m_note }, m_dest));
    std::string diagnostics = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(exported) << exported.error().text();
    EXPECT_EQ(diagnostics, "tessarine-render: print page was not ready; using the built-in exporter\n");
    EXPECT_TRUE(read_file(m_dest).starts_with("%PDF"));
    // A browser whose page never became ready is not kept.
    EXPECT_EQ(kept_browser_pid(), 0);
}

TEST_F(PrintRoadTest, AnAreaBecomesAPictureAtItsDpi)
{
    app::RenderAreaArgs args;
    args.objects.push_back(
        *json::parse(R"({"type":"drawing","id":"r","x":100,"y":100,"z":1,"item":{"kind":"shape",)"
                     R"("shape":"rect","w":200,"h":100,"width":0,"color":"#ff0000","fill":"#ff0000"}})"));
    args.w = 500;
    args.h = 300;
    ::testing::internal::CaptureStderr();
    auto rendered = render_note_area_blocking(args);
    std::string diagnostics = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(rendered) << rendered.error().text();
    EXPECT_EQ(diagnostics, "");
    ASSERT_EQ(rendered->shots.size(), 1u);
    const app::AreaShot& shot = rendered->shots[0];
    // The area's 500 by 300 canvas units at 175 / 96 pixels each give 500 × 175 / 96 ≈ 911.5 and
    // 300 × 175 / 96 ≈ 546.9.
    EXPECT_NEAR(shot.px_w, 911, 1);
    EXPECT_NEAR(shot.px_h, 547, 1);
    EXPECT_TRUE(rendered->map_path && fs::exists(*rendered->map_path));
    auto picture = picture::decode_rgba(read_file(shot.path), 1u << 24);
    ASSERT_TRUE(picture) << picture.error().text();
    // The shape's centre, (200, 150) on the canvas, at 175 / 96 pixels each.
    size_t cx = static_cast<size_t>(200 * 175.0 / 96);
    size_t cy = static_cast<size_t>(150 * 175.0 / 96);
    // The pixels are RGBA, row by row, 4 bytes each; the centre lands at x 364 and y 273 after
    // truncation.
    const uint8_t* pixel = &picture->rgba[(cy * picture->width + cx) * 4];
    // The rectangle is filled red, so the centre pixel must be strongly red with almost no green
    // or blue.
    EXPECT_GT(pixel[0], 240);
    EXPECT_LT(pixel[1], 20);
    EXPECT_LT(pixel[2], 20);
}

} // namespace
} // namespace tn::render_export::testing
