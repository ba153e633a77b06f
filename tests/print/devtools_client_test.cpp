// The DevTools WebSocket client against a WebSocket server of the test's own.

#include "fake_ws_server.h"
#include "records/json/reader.h"
#include "records/json/writer.h"
#include "src/render_export/devtools_socket.h"
#include "src/render_export/export_jobs.h"
#include "src/render_export/road_timings.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tn::render_export {
namespace {

using tn::testing::FakeWsServer;
using Peer = FakeWsServer::Peer;
using Clock = std::chrono::steady_clock;

// Builds the parameters for Page.navigate used by every call here; the expected command text shows
// them written compactly as {"url":"about:blank"}.
json::Value params()
{
    return json::Value(json::Object::from_members({ { "url", json::Value("about:blank") } }));
}

// Each case is an address the client must refuse before opening any socket, and the error names
// the part that failed: a host name instead of an IP gives "devtools host", a missing port gives
// "devtools port", and a non-ws scheme or unparsable text gives "devtools address".
TEST(DevToolsClient, AddressesThatAreNoIpOrHaveNoPortOpenNoSocket)
{
    bool touched = false;
    FakeWsServer server([&](const Peer&) { touched = true; });
    struct Case {
        std::string address;
        std::string error;
    };
    for (const Case& c : std::initializer_list<Case> { { "ws://localhost:9222/x", "devtools host" },
             { "ws://127.0.0.1/x", "devtools port" }, { "http://127.0.0.1:9222/x", "devtools address" },
             { "not an address", "devtools address" } }) {
        auto connection = devtools_ws_connect(c.address);
        ASSERT_FALSE(connection) << c.address;
        EXPECT_EQ(connection.error().text(), c.error) << c.address;
    }
    // No case reached the listener, so the accept thread never saw a connection.
    EXPECT_FALSE(server.accepted());
    // Unblock the server's accept with a real connection so it can end.
    auto closing = devtools_ws_connect(server.address());
    EXPECT_TRUE(closing);
}

// Before its real reply, the script sends an event without an id, non-JSON text, a binary frame
// and a ping. The client must skip each of these, answer the ping, ignore an id written as 3.0 and
// a reply to id 2, and return only the result of id 3.
TEST(DevToolsClient, WaitsForItsOwnIdAndAnswersPings)
{
    std::string command;
    std::pair<int, std::string> pong;
    FakeWsServer server([&](const Peer& peer) {
        // read_frame gives the opcode and unmasked payload; only the payload, the command's JSON
        // text, is kept.
        command = peer.read_frame().second;
        peer.text(R"({"method":"Page.loadEventFired","params":{}})");
        peer.text("not json");
        peer.send_frame(0x2, "binary");
        // Opcode 0x9 is a ping, which the client has to answer while it is still waiting for its
        // reply.
        peer.send_frame(0x9, "are you there");
        // The pong is read before any more replies are sent, so the client must answer the ping in
        // the middle of its wait and not after it.
        pong = peer.read_frame();
        peer.text(R"({"id":3.0,"result":{"wrong":true}})");
        peer.text(R"({"id":2,"result":{"late":true}})");
        peer.text(R"({"id":3,"result":{"a":1}})");
        // Blocks until the client closes the connection, so the script does not close the socket
        // under a client that is still reading.
        peer.read_exactly(1);
    });
    auto connection = devtools_ws_connect(server.address());
    ASSERT_TRUE(connection) << connection.error().text();
    // Job 0 and request id 3; the reply must match this id.
    auto reply = devtools_ws_call(*connection, 0, 3, "Page.navigate", params());
    ASSERT_TRUE(reply) << reply.error().text();
    EXPECT_EQ(json::write_compact(*reply), R"({"a":1})");
    EXPECT_EQ(command, R"({"id":3,"method":"Page.navigate","params":{"url":"about:blank"}})");
    // A pong (opcode 0xA) must echo the ping's payload unchanged.
    EXPECT_EQ(pong, std::pair(0xA, std::string("are you there")));
    // request() holds the handshake head as sent; the client must send no Origin header.
    EXPECT_EQ(server.request().find("Origin:"), std::string::npos) << server.request();
}

// Each case uses a fresh server. An expected value that starts with "ok:" means success with that
// JSON; any other value is the beginning of the error text.
TEST(DevToolsClient, RepliesAndFailuresOfTheSocket)
{
    struct Case {
        const char* what;
        std::function<void(const Peer&)> answer;
        std::string expected; // "ok:<json>" or the error's beginning
    };
    for (const Case& c : std::initializer_list<Case> {
             { "error wins over result",
                 [](const Peer& p) { p.text(R"({"id":1,"error":{"code":-32000,"message":"x"},"result":{}})"); },
                 R"(Page.navigate: {"code":-32000,"message":"x"})" },
             { "neither error nor result", [](const Peer& p) { p.text(R"({"id":1})"); }, "ok:null" },
             { "masked frame", [](const Peer& p) { p.send_frame(0x1, R"({"id":1,"result":{}})", true); },
                 "devtools read" },
             { "close", [](const Peer& p) { p.send_frame(0x8, ""); }, "browser closed DevTools during Page.navigate" },
             { "stream ends", [](const Peer& p) { ::shutdown(p.fd, SHUT_RDWR); }, "devtools read" },
         }) {
        FakeWsServer server([&](const Peer& peer) {
            // Discards the client's command before the case's answer is sent.
            peer.read_frame();
            c.answer(peer);
            // Keeps the connection open until the client drops it, so each case's outcome comes
            // only from its answer.
            peer.read_exactly(1);
        });
        auto connection = devtools_ws_connect(server.address());
        ASSERT_TRUE(connection) << c.what;
        auto reply = devtools_ws_call(*connection, 0, 1, "Page.navigate", params());
        // substr(3) drops the "ok:" prefix and leaves the JSON to compare.
        if (c.expected.starts_with("ok:")) {
            ASSERT_TRUE(reply) << c.what << ": " << reply.error().text();
            EXPECT_EQ(json::write_compact(*reply), c.expected.substr(3)) << c.what;
        } else {
            ASSERT_FALSE(reply) << c.what;
            // Compared by prefix because read errors may carry more detail after "devtools read".
            EXPECT_TRUE(reply.error().text().starts_with(c.expected)) << c.what << ": " << reply.error().text();
        }
    }
}

// The server never answers. A job cancelled after 300 ms must end its wait well before the 2500 ms
// reply limit, while job 0 must run until that limit.
TEST(DevToolsClient, ACancelledJobStopsTheWaitWithinAboutASecondAndJobZeroNever)
{
    // The server never answers; the test's own timings keep the wait short.
    RoadTimings saved = road_timings();
    // With a 2500 ms limit, a wait that ends under 1600 ms can only be the cancel and not a
    // timeout.
    road_timings().devtools_reply = std::chrono::milliseconds(2500);
    {
        // Reads up to 1 MiB and never replies; the read returns once the client closes.
        FakeWsServer server([](const Peer& peer) { peer.read_exactly(1 << 20); });
        // Declared after the server, so the connection is destroyed first at the block's end; that
        // ends the script's read and lets the server's destructor join.
        auto connection = devtools_ws_connect(server.address());
        ASSERT_TRUE(connection);
        // fetch_add returns the old value, so job is the counter's new value; as the assertions
        // show, cancel_export then cancels this call.
        uint64_t job = export_jobs().job_counter.fetch_add(1) + 1;
        std::thread canceller([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel_export();
        });
        auto started = Clock::now();
        auto reply = devtools_ws_call(*connection, job, 1, "Page.navigate", params());
        auto waited = Clock::now() - started;
        canceller.join();
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().text(), "export cancelled");
        // That is 300 ms before the cancel plus about a second for the wait to notice it.
        EXPECT_LT(waited, std::chrono::milliseconds(1600));

        // Job 0 ignores the cancelled mark and waits until its limit.
        started = Clock::now();
        auto uncancellable = devtools_ws_call(*connection, 0, 2, "Page.navigate", params());
        ASSERT_FALSE(uncancellable);
        EXPECT_EQ(uncancellable.error().text(), "Page.navigate timed out");
        // Job 0 waits out the full 2500 ms limit even though the cancel mark is still set.
        EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(2500));
    }
    // Restores the shared global timings so that later tests see their usual limits.
    road_timings() = saved;
}

} // namespace
} // namespace tn::render_export
