// The desktop commands through the real dispatcher, with the platform
// seams replaced by fakes.

#include "records/json/reader.h"
#include "src/commands/dispatcher.h"
#include "src/commands/shell/save_jobs.h"
#include "src/platform/file_manager.h"
#include "src/platform/installed.h"
#include "src/platform/screen_capture.h"
#include "src/platform/webview_runtime.h"

#include "support/fake_processes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <future>

#include <fstream>
#include <thread>

namespace tn::commands {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::TempFolder;

// Records each path, even when the call then fails with the failure text set by the test.
class FakeFileManager final : public platform::FileManager {
public:
    Result<void> show_item(const fs::path& path) override
    {
        shown.push_back(path);
        if (!failure.empty())
            return Error(failure);
        return {};
    }
    std::vector<fs::path> shown;
    std::string failure;
};

class FakeScreen final : public platform::ScreenCapture {
public:
    Result<std::string> capture_png_base64(int x, int y, uint32_t width, uint32_t height) override
    {
        // The call is counted before the failure check, so a zero count proves the command never
        // reached the screen.
        ++calls;
        if (!failure.empty())
            return Error(failure);
        // The answer spells out the arguments, so tests can see that they were passed through
        // unchanged.
        return "png:" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "x"
            + std::to_string(height);
    }
    int calls = 0;
    std::string failure;
};

class FakeEngine final : public platform::WebViewRuntime {
public:
    // The answer is empty by default, standing for an engine whose version is not known.
    std::optional<std::string> version() const override { return answer; }
    std::optional<std::string> answer;
};

class DesktopCommands : public ::testing::Test {
protected:
    // M_processes is declared before m_install_processes, so the fake exists when it is installed
    // for the whole fixture.
    DesktopCommands()
        : m_processes(std::make_shared<testing::FakeProcesses>())
        , m_install_processes(m_processes)
    {
    }

    // Answers of asynchronous commands (uninstall_app) arrive from a worker.
    Answer call(const std::string& name, const std::string& body)
    {
        // The promise is shared so that an answer arriving after the timeout still has a live
        // promise to set.
        auto promise = std::make_shared<std::promise<Answer>>();
        auto responder = std::make_shared<Responder>([promise](const Answer& a) { promise->set_value(a); });
        // Each call builds a fresh dispatcher with every registered command and the fixture's
        // services and runtime.
        Dispatcher dispatcher(Registry::with_all_commands().release_value(), services, runtime);
        dispatcher.handle(Request { name, json::parse(body).release_value(), Sender::app_page(), responder });
        auto future = promise->get_future();
        // Waits at most 20 seconds, then records a failure and returns an error answer instead of
        // hanging.
        bool answered = future.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        EXPECT_TRUE(answered) << name << " did not answer";
        return answered ? future.get() : Answer::error("no answer");
    }

    TempFolder folder;
    Services services;
    runtime::Runtime runtime;
    std::shared_ptr<testing::FakeProcesses> m_processes;

private:
    platform::ScopedInstall<platform::Processes> m_install_processes;
};

TEST_F(DesktopCommands, RevealPathHandsThePathToTheFileManager)
{
    auto manager = std::make_shared<FakeFileManager>();
    platform::ScopedInstall<platform::FileManager> installed(manager);

    // The path reaches the file manager unchanged, spaces included, and success answers with JSON
    // null.
    Answer answer = call("reveal_path", R"({"path":"/tmp/some where/x.pdf"})");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.json, "null");
    ASSERT_EQ(manager->shown.size(), 1u);
    EXPECT_EQ(manager->shown[0], "/tmp/some where/x.pdf");

    // A failing file manager's text comes back as a JSON string, with ok false.
    manager->failure = "No such file or directory (os error 2)";
    answer = call("reveal_path", R"({"path":"/x"})");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json, "\"No such file or directory (os error 2)\"");
}

TEST_F(DesktopCommands, RevealPathFallsBackToOpeningTheFolder)
{
    // With no file manager installed by this test, the command runs xdg-open on the note's parent
    // folder through the fake processes.
    Answer answer = call("reveal_path", R"({"path":"/home/u/Notes/a.note"})");
    EXPECT_TRUE(answer.ok);
    ASSERT_EQ(m_processes->calls.size(), 1u);
    EXPECT_EQ(m_processes->calls[0].program, "xdg-open");
    EXPECT_EQ(m_processes->calls[0].arguments, std::vector<std::string> { "/home/u/Notes" });
}

TEST_F(DesktopCommands, PathQuestions)
{
    fs::create_directories(folder / "book");
    std::ofstream(folder / "book" / ".notebook_data") << "{}";
    std::ofstream(folder / "f.txt") << "x";
    std::string book = (folder / "book").string();
    std::string file = (folder / "f.txt").string();

    // A folder holding .notebook_data classifies as a notebook, and a plain file as other.
    Answer kinds = call("classify_paths", R"({"paths":[")" + book + R"(",")" + file + R"("]})");
    EXPECT_EQ(
        kinds.json, R"([{"path":")" + book + R"(","kind":"notebook"},{"path":")" + file + R"(","kind":"other"}])");
    EXPECT_EQ(call("classify_paths", R"({"paths":[]})").json, "[]");
    // Only the file is reported, once for each time it was asked, while the existing folder is
    // left out.
    EXPECT_EQ(call("paths_exist", R"({"paths":[")" + file + R"(",")" + book + R"(",")" + file + R"("]})").json,
        R"([")" + file + R"(",")" + file + R"("])");
}

TEST_F(DesktopCommands, UninstallWithWipeDeletesTheNoteAndKeepsThePhoto)
{
    ScopedEnv appdata("APPDATA", (folder / "appdata").string());
    ScopedEnv profile("USERPROFILE", (folder / "profile").string());
    // App_paths() is read after the overrides, so the application folders fall inside the
    // temporary folder.
    services.app_state = state::app_paths();
    ASSERT_TRUE(state::ensure_app_dirs(services.app_state).is_ok());

    fs::path listed = folder / "listed";
    fs::create_directories(listed);
    std::ofstream(listed / "lecture.note") << "zip";
    std::ofstream(listed / "photo.jpg") << "jpeg";
    // The home list names the listed folder as a notebook, which makes its notes part of the wipe.
    std::ofstream(services.app_state.home)
        << R"({"version":1,"items":[{"kind":"notebook","path":")" + listed.string() + R"("}]})";
    fs::create_directories(folder / "profile" / "Documents" / "Tessarine");
    std::ofstream(folder / "profile" / "Documents" / "Tessarine" / "inbox.note") << "zip";

    Answer answer = call("uninstall_app", R"({"wipe":true})");
    EXPECT_EQ(answer.json, "\"portable\""); // no uninstaller beside the test program
    // The wipe removes .note files from listed notebooks and from the documents folder under the
    // profile. It keeps other files such as photos, deletes the application folder and starts no
    // process.
    EXPECT_FALSE(fs::exists(listed / "lecture.note"));
    EXPECT_TRUE(fs::exists(listed / "photo.jpg"));
    EXPECT_FALSE(fs::exists(folder / "profile" / "Documents" / "Tessarine" / "inbox.note"));
    EXPECT_FALSE(fs::exists(services.app_state.root));
    EXPECT_TRUE(m_processes->calls.empty());
}

TEST_F(DesktopCommands, UninstallWithoutWipeDeletesNothing)
{
    ScopedEnv appdata("APPDATA", (folder / "appdata").string());
    services.app_state = state::app_paths();
    ASSERT_TRUE(state::ensure_app_dirs(services.app_state).is_ok());
    std::ofstream(services.app_state.settings) << "{}";
    EXPECT_EQ(call("uninstall_app", R"({"wipe":false})").json, "\"portable\"");
    // Without wipe, the settings file survives.
    EXPECT_TRUE(fs::exists(services.app_state.settings));
    // A non-boolean wipe is refused with an argument error naming the command and the type
    // expected.
    EXPECT_EQ(call("uninstall_app", R"({"wipe":"yes"})").json,
        R"("invalid args `wipe` for command `uninstall_app`: invalid type: string \"yes\", expected a boolean")");
}

TEST_F(DesktopCommands, FeedbackDetailsNamesProgramSystemAndEngine)
{
    std::string arch = call("feedback_details", "{}").json;
    // The answer starts with the program name, its version and the system. It shows an unknown
    // engine when none is installed.
    EXPECT_EQ(arch.rfind("\"Tessarine 1.3.28\\nLinux (", 0), 0u) << arch;
    EXPECT_NE(arch.find("), WebKitGTK unknown\\n\\nSettings (folders and accounts left out):"), std::string::npos)
        << arch;

    auto engine = std::make_shared<FakeEngine>();
    platform::ScopedInstall<platform::WebViewRuntime> installed(engine);
    // An installed engine without a version still reports unknown; once it answers, that version
    // appears.
    EXPECT_NE(call("feedback_details", "{}").json.find("WebKitGTK unknown"), std::string::npos);
    engine->answer = "2.50.1";
    EXPECT_NE(call("feedback_details", "{}").json.find("), WebKitGTK 2.50.1\\n\\n"), std::string::npos);
}

TEST_F(DesktopCommands, CaptureChecksTheSizeBeforeTouchingTheScreen)
{
    auto screen = std::make_shared<FakeScreen>();
    platform::ScopedInstall<platform::ScreenCapture> installed(screen);
    const std::string refused = "\"Capture area is empty or too large.\"";
    // Zero width, zero height and a side of 8193 are all refused with the same text.
    for (std::string body : { R"({"x":0,"y":0,"width":0,"height":10})", R"({"x":0,"y":0,"width":10,"height":0})",
             R"({"x":0,"y":0,"width":10,"height":8193})", R"({"x":0,"y":0,"width":8193,"height":10})" }) {
        Answer answer = call("capture_screen_region", body);
        EXPECT_FALSE(answer.ok) << body;
        EXPECT_EQ(answer.json, refused) << body;
    }
    // The checks run before the capture, so the screen was never asked.
    EXPECT_EQ(screen->calls, 0);

    // 8192 on each side is the largest size accepted, and a negative x passes through to the
    // capture.
    Answer largest = call("capture_screen_region", R"({"x":-5,"y":7,"width":8192,"height":8192})");
    EXPECT_TRUE(largest.ok);
    EXPECT_EQ(largest.json, "\"png:-5,7,8192x8192\"");

    // A capture failure's text becomes the answer.
    screen->failure = "Couldn't copy the screen region.";
    EXPECT_EQ(call("capture_screen_region", R"({"x":0,"y":0,"width":100,"height":100})").json,
        "\"Couldn't copy the screen region.\"");
}

TEST_F(DesktopCommands, CaptureWithoutAScreenCannotOpenIt)
{
    // With a null capture service installed, the command reports that it cannot open the screen.
    platform::ScopedInstall<platform::ScreenCapture> none(nullptr);
    EXPECT_EQ(call("capture_screen_region", R"({"x":0,"y":0,"width":100,"height":100})").json,
        "\"Couldn't open the screen.\"");
}

TEST_F(DesktopCommands, RegisterFileAssociationWritesUnderTheUsersFolders)
{
    // XDG_DATA_HOME and XDG_CONFIG_HOME point into the temporary folder, so the desktop entry,
    // MIME package and default-application list are written there.
    ScopedEnv data("XDG_DATA_HOME", (folder / "data").string());
    ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").string());
    Answer answer = call("register_file_association", "{}");
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(answer.json, "null");
    EXPECT_TRUE(fs::exists(folder / "data" / "applications" / "tessarine.desktop"));
    EXPECT_TRUE(fs::exists(folder / "data" / "mime" / "packages" / "tessarine.xml"));
    EXPECT_TRUE(fs::exists(folder / "config" / "mimeapps.list"));
}

TEST(CommandsSaveJobs, WaitingEndsWithTheLastSaveOrAtTheLimit)
{
    SaveJobs jobs;
    // With no job running, the wait succeeds at once, even with a zero limit.
    EXPECT_TRUE(jobs.wait_for_saves(0ms));
    {
        // Each Job counts as running while it exists.
        SaveJobs::Job first(jobs);
        SaveJobs::Job second(jobs);
        EXPECT_EQ(jobs.running(), 2u);
        auto started = std::chrono::steady_clock::now();
        // With jobs still alive, the wait runs out its full limit and reports false.
        EXPECT_FALSE(jobs.wait_for_saves(50ms));
        EXPECT_GE(std::chrono::steady_clock::now() - started, 50ms);
    }
    // Leaving the scope destroyed both jobs, so nothing is running.
    EXPECT_EQ(jobs.running(), 0u);

    auto job = std::make_unique<SaveJobs::Job>(jobs);
    // Destroying the last job after 100 ms ends the wait well before its 5-second limit.
    std::thread finisher([&] {
        std::this_thread::sleep_for(100ms);
        job.reset();
    });
    EXPECT_TRUE(jobs.wait_for_saves(5s));
    finisher.join();
}

TEST(CommandsExitApp, WaitsForASaveStillWritingThenEndsWithZero)
{
    TempFolder folder;
    fs::path written = folder / "saved";
    // The body runs in a child process, where exit_app must wait for the detached writer's job and
    // then end the process with code 0.
    EXPECT_EXIT(
        {
            auto job = std::make_shared<SaveJobs::Job>(save_jobs());
            std::thread([job, written]() mutable {
                // The thread's mutable copy of the job keeps the save counted as running for 200
                // ms. The file is then written and the copy released.
                std::this_thread::sleep_for(200ms);
                std::ofstream(written) << "done";
                job.reset();
            }).detach();
            job.reset(); // only the writer holds the job now
            Services services;
            runtime::Runtime runtime;
            Dispatcher dispatcher(Registry::with_all_commands().release_value(), services, runtime);
            auto responder = std::make_shared<Responder>([](const Answer&) {});
            dispatcher.handle(Request { "exit_app", json::Value(json::Object()), Sender::app_page(), responder });
            std::_Exit(3); // not reached when exit_app ends the process
        },
        ::testing::ExitedWithCode(0), "");
    // The file exists afterwards, so the child exited only after the writer had finished.
    EXPECT_TRUE(fs::exists(written));
}

} // namespace
} // namespace tn::commands
