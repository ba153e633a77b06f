// The DevTools pipe client against a browser end played by the test.

#include "records/json/writer.h"
#include "src/render_export/devtools_pipe.h"
#include "src/render_export/export_jobs.h"
#include "src/render_export/road_timings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sys/socket.h>
#include <thread>

namespace tn::render_export {
namespace {

using Clock = std::chrono::steady_clock;

// The browser's side: reads NUL-ended commands, writes NUL-ended messages.
class FakeBrowser {
public:
    // Two socket pairs stand in for the browser's pipes. End 0 of each goes to the DevToolsPipe,
    // which writes commands and reads replies; end 1 stays with the fake browser. The script runs
    // on its own thread against this object.
    explicit FakeBrowser(std::function<void(FakeBrowser&)> script)
    {
        int commands[2];
        int replies[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, commands), 0);
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, replies), 0);
        m_commands = UniqueFd(commands[1]);
        m_replies = UniqueFd(replies[1]);
        pipe.emplace(UniqueFd(commands[0]), UniqueFd(replies[0]));
        m_thread = std::thread([this, script = std::move(script)] { script(*this); });
    }
    // The pipe's ends must close before the join; joining first would hang a script blocked in
    // read_command.
    ~FakeBrowser()
    {
        pipe.reset(); // our ends close, so a script waiting for a command ends
        m_thread.join();
    }

    // Reads one byte at a time until a NUL, end of stream or a failed read. End of stream gives an
    // empty string, which the cancel test's loop relies on to stop.
    std::string read_command()
    {
        std::string text;
        char c = 0;
        while (::read(m_commands.get(), &c, 1) == 1 && c != '\0')
            text += c;
        return text;
    }
    // Each message ends with a NUL, as the client expects.
    void write(const std::string& message) { write_raw(message + '\0'); }
    // Sends the bytes as they are, so a case can split one message across writes or put two
    // messages into one write.
    void write_raw(const std::string& bytes)
    {
        ASSERT_EQ(::write(m_replies.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Closing both of the browser's ends is what the client sees as the browser going away.
    void close_ends()
    {
        m_replies.reset();
        m_commands.reset();
    }

    // Optional so that the destructor can close the client's ends before it joins the thread.
    std::optional<DevToolsPipe> pipe;

private:
    UniqueFd m_commands;
    UniqueFd m_replies;
    std::thread m_thread;
};

json::Value params()
{
    return json::Value(json::Object::from_members({ { "url", json::Value("about:blank") } }));
}

// Apart from the id rules, a reply must carry the call's session id; replies with no session or
// another session are dropped. The command is written with sessionId as its last member.
TEST(DevToolsPipe, WaitsForItsOwnIdAndSessionAndDropsEverythingElse)
{
    std::string command;
    FakeBrowser browser([&](FakeBrowser& b) {
        command = b.read_command();
        b.write(R"({"method":"Page.loadEventFired","params":{},"sessionId":"S"})");
        b.write("not json");
        b.write(R"({"id":3.0,"result":{"wrong":"float id"},"sessionId":"S"})");
        b.write(R"({"id":3,"result":{"wrong":"no session"}})");
        b.write(R"({"id":3,"result":{"wrong":"other session"},"sessionId":"T"})");
        b.write(R"({"id":2,"result":{"late":true},"sessionId":"S"})");
        b.write(R"({"id":3,"result":{"a":1},"sessionId":"S"})");
        // Waits for the end of stream that the destructor's pipe reset causes.
        b.read_command();
    });
    // Job 0, id 3, session "S".
    auto reply = browser.pipe->call(0, 3, "Page.navigate", params(), "S");
    ASSERT_TRUE(reply) << reply.error().text();
    EXPECT_EQ(json::write_compact(*reply), R"({"a":1})");
    EXPECT_EQ(command, R"({"id":3,"method":"Page.navigate","params":{"url":"about:blank"},"sessionId":"S"})");
}

// The same outcomes as the socket client's. Here an expected error is compared in full, and a
// reply may arrive in pieces.
TEST(DevToolsPipe, RepliesAndAnEndedBrowser)
{
    struct Case {
        const char* what;
        std::function<void(FakeBrowser&)> answer;
        std::string expected; // "ok:<json>" or the error's text
    };
    for (const Case& c : std::initializer_list<Case> {
             { "error wins over result",
                 [](FakeBrowser& b) { b.write(R"({"id":1,"error":{"code":-32000,"message":"x"},"result":{}})"); },
                 R"(Page.navigate: {"code":-32000,"message":"x"})" },
             { "neither error nor result", [](FakeBrowser& b) { b.write(R"({"id":1})"); }, "ok:null" },
             { "a reply in two writes, with the next message behind it",
                 [](FakeBrowser& b) {
                     // The first half of a reply with no NUL yet; the client must keep it buffered
                     // and wait.
                     b.write_raw(R"({"id":1,"res)");
                     // The pause makes it likely that the two halves arrive in separate reads.
                     std::this_thread::sleep_for(std::chrono::milliseconds(50));
                     // Completes the reply and, in the same write, adds a second id-1 message that
                     // must not replace the first.
                     b.write_raw(std::string(R"(ult":{"b":2}})") + '\0' + R"({"id":1,"result":"second"})" + '\0');
                 },
                 R"(ok:{"b":2})" },
             { "the browser ends", [](FakeBrowser& b) { b.close_ends(); },
                 "browser closed DevTools during Page.navigate" },
         }) {
        // Reads the command, answers, then blocks until the client's ends close.
        FakeBrowser browser([&](FakeBrowser& b) {
            b.read_command();
            c.answer(b);
            b.read_command();
        });
        // No session argument, so replies without a sessionId are accepted.
        auto reply = browser.pipe->call(0, 1, "Page.navigate", params());
        if (c.expected.starts_with("ok:")) {
            ASSERT_TRUE(reply) << c.what << ": " << reply.error().text();
            EXPECT_EQ(json::write_compact(*reply), c.expected.substr(3)) << c.what;
        } else {
            ASSERT_FALSE(reply) << c.what;
            EXPECT_EQ(reply.error().text(), c.expected) << c.what;
        }
    }
}

// Mirrors the socket test: a 2500 ms reply limit, a cancel after 300 ms that must end the wait
// within 1600 ms, and job 0 waiting out the limit.
TEST(DevToolsPipe, ACancelledJobStopsTheWaitWithinAboutASecondAndJobZeroNever)
{
    // The browser never answers; the test's own timings keep the wait short.
    RoadTimings saved = road_timings();
    road_timings().devtools_reply = std::chrono::milliseconds(2500);
    {
        FakeBrowser browser([](FakeBrowser& b) {
            // Drains commands until end of stream, which comes when the destructor resets the
            // pipe.
            while (!b.read_command().empty()) { }
        });
        // The counter's new value, which is the job that the cancel below reaches.
        uint64_t job = export_jobs().job_counter.fetch_add(1) + 1;
        std::thread canceller([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel_export();
        });
        auto started = Clock::now();
        auto reply = browser.pipe->call(job, 1, "Page.navigate", params());
        auto waited = Clock::now() - started;
        canceller.join();
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().text(), "export cancelled");
        EXPECT_LT(waited, std::chrono::milliseconds(1600));

        // Job 0 ignores the cancelled mark and waits until its limit.
        started = Clock::now();
        // Job 0 with a new id, so nothing left over from the cancelled call can answer it.
        auto uncancellable = browser.pipe->call(0, 2, "Page.navigate", params());
        ASSERT_FALSE(uncancellable);
        EXPECT_EQ(uncancellable.error().text(), "Page.navigate timed out");
        EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(2500));
    }
    // Restores the shared global timings for later tests.
    road_timings() = saved;
}

} // namespace
} // namespace tn::render_export
