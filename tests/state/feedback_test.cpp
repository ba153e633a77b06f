/*
 * Tests the feedback client against LocalServer, an HTTP server on the loopback address served
 * from a background thread. The fixture builds AppState paths under a temporary APPDATA, and the
 * tests drive feedback_list, feedback_send, feedback_reply and feedback_seen at server.origin(),
 * then read back the requests the server recorded. answer sets the status and body of later
 * replies, and stall holds replies until release, which lets one test show a slow request does not
 * block another command on the dispatcher. The last test checks that diagnostics_text leaves
 * folder settings out and keeps only the tail of the study log.
 */
#include "records/json/reader.h"
#include "src/commands/dispatcher.h"
#include "src/commands/state/state_commands.h"
#include "src/feedback/feedback.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tn::feedback {
namespace {

namespace fs = std::filesystem;

// A one-request-at-a-time HTTP server on 127.0.0.1 that records what it is
// sent and answers with a set status and body, or holds the answer back
// until released.
class LocalServer {
public:
    // The zeroed address has port 0, so the system picks a free port, which getsockname reads
    // back; the serving thread starts last so every member is set before it runs.
    LocalServer()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_socket, 8);
        m_thread = std::thread([this] { serve(); });
    }
    // Release comes first so a serve loop waiting on a stalled reply can finish; shutdown then
    // makes the waiting accept fail, serve returns, and join can complete.
    ~LocalServer()
    {
        release();
        m_stopping = true;
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // Affects replies built after this call; serve reads these fields under the same mutex.
    void answer(int status, std::string body)
    {
        std::scoped_lock lock(m_mutex);
        m_status = status;
        m_body = std::move(body);
    }
    // Held replies wait on m_released until release clears the flag; requests are still recorded
    // while stalled.
    void stall()
    {
        std::scoped_lock lock(m_mutex);
        m_stalled = true;
    }
    void release()
    {
        std::scoped_lock lock(m_mutex);
        m_stalled = false;
        m_released.notify_all();
    }
    // "METHOD target" and the body of each request, in order.
    std::vector<std::pair<std::string, std::string>> requests()
    {
        std::scoped_lock lock(m_mutex);
        return m_requests;
    }

private:
    // Handles one connection at a time: reads until the headers and Content-Length bytes of body
    // are in, or the client closes, records the request, waits out any stall, then replies and
    // closes.
    void serve()
    {
        while (!m_stopping) {
            int client = accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            std::string data;
            char buffer[4096];
            size_t header_end = std::string::npos;
            size_t wanted = 0;
            while (true) {
                ssize_t got = read(client, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                data.append(buffer, size_t(got));
                // Content-Length is looked up once, ignoring case, when the header end is first
                // found; without it the body is taken as empty.
                if (header_end == std::string::npos && (header_end = data.find("\r\n\r\n")) != std::string::npos) {
                    std::smatch match;
                    std::string headers = data.substr(0, header_end);
                    if (std::regex_search(headers, match, std::regex("Content-Length: *([0-9]+)", std::regex::icase)))
                        wanted = std::stoul(match[1]);
                }
                // Example: headers end at offset 100 and Content-Length is 20, so reading stops
                // once 124 bytes are in.
                if (header_end != std::string::npos && data.size() >= header_end + 4 + wanted)
                    break;
            }
            std::string line = data.substr(0, data.find("\r\n"));
            // Drops the HTTP version, so "GET /x HTTP/1.1" is kept as "GET /x".
            std::string request = line.substr(0, line.rfind(' '));
            std::unique_lock lock(m_mutex);
            m_requests.emplace_back(request, header_end == std::string::npos ? "" : data.substr(header_end + 4));
            // The request is recorded before waiting, so a test sees it even while the reply is
            // held.
            m_released.wait(lock, [this] { return !m_stalled; });
            std::string reply = "HTTP/1.1 " + std::to_string(m_status) + " X\r\nContent-Type: application/json\r\n"
                + "Content-Length: " + std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
            // Unlocked before writing so a slow client cannot hold up answer, stall or requests.
            lock.unlock();
            (void)!write(client, reply.data(), reply.size());
            close(client);
        }
    }

    int m_socket = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    // Set by the destructor; serve checks it between connections.
    std::atomic<bool> m_stopping { false };
    std::mutex m_mutex;
    std::condition_variable m_released;
    // Guarded by m_mutex together with the status, body and request list.
    bool m_stalled = false;
    int m_status = 200;
    // The default reply is an empty threads list, so list calls succeed unless a test sets
    // another.
    std::string m_body = "{\"threads\":[]}";
    std::vector<std::pair<std::string, std::string>> m_requests;
};

class Feedback : public ::testing::Test {
protected:
    Feedback()
    {
        // APPDATA is set only within this constructor, so paths must be computed here.
        testing::ScopedEnv appdata("APPDATA", (folder / "ad").string());
        paths = state::app_paths();
    }
    std::string mailbox_text()
    {
        std::ifstream in(paths.root / "mailbox.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testing::TempFolder folder;
    state::AppState paths;
    // Declared last, so it is destroyed first and joins its thread before the folder is removed.
    LocalServer server;
};

TEST_F(Feedback, FirstListMakesTheMailboxAndAsksForIt)
{
    // The first list creates mailbox.json with a version-4 style UUID and sends it as the mailbox
    // query.
    auto answer = feedback_list(paths, server.origin());
    ASSERT_TRUE(answer) << answer.error().text();
    std::smatch match;
    std::string text = mailbox_text();
    ASSERT_TRUE(std::regex_match(text, match,
        std::regex(R"re(\{"id":"([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})"\})re")))
        << text;
    std::string id = match[1];
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].first, "GET /v1/feedback?mailbox=" + id);
    EXPECT_TRUE(answer->find("threads"));

    // The same id next time; an empty id is replaced.
    ASSERT_TRUE(feedback_list(paths, server.origin()));
    EXPECT_EQ(server.requests()[1].first, "GET /v1/feedback?mailbox=" + id);
    std::ofstream(paths.root / "mailbox.json") << R"({"id":""})";
    // An empty stored id is not reused: mailbox_id writes a new one.
    EXPECT_NE(mailbox_id(paths), "");
    EXPECT_NE(mailbox_text(), R"({"id":""})");
}

TEST_F(Feedback, BodiesArriveAsTheSameJsonText)
{
    std::string id = mailbox_id(paths);
    // The body holds a quote, a newline and non-ASCII UTF-8 bytes; the server must see the first
    // two escaped as JSON and the bytes unchanged.
    ASSERT_TRUE(feedback_send(paths, server.origin(), "a\"b\nc \xC3\xA9"));
    ASSERT_TRUE(feedback_reply(paths, server.origin(), "t1", "more"));
    // A body that is not JSON, served only to the seen call.
    server.answer(200, "not json");
    ASSERT_TRUE(feedback_seen(paths, server.origin(), "t1")) << "seen never reads the body";
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].first, "POST /v1/feedback");
    // Keys arrive in alphabetical order: body, mailbox, then thread_id.
    EXPECT_EQ(requests[0].second, "{\"body\":\"a\\\"b\\nc \xC3\xA9\",\"mailbox\":\"" + id + "\"}");
    EXPECT_EQ(requests[1].second, "{\"body\":\"more\",\"mailbox\":\"" + id + "\",\"thread_id\":\"t1\"}");
    EXPECT_EQ(requests[2].first, "POST /v1/feedback/seen");
    EXPECT_EQ(requests[2].second, "{\"mailbox\":\"" + id + "\",\"thread_id\":\"t1\"}");
}

TEST_F(Feedback, FailuresAreTextsNamingTheAddress)
{
    // A 500 status gives the request URL followed by the status code.
    server.answer(500, "{}");
    EXPECT_EQ(
        feedback_send(paths, server.origin(), "x").error().text(), server.origin() + "/v1/feedback: status code 500");
    server.answer(200, "<html>");
    // A 200 whose body is not JSON fails in parsing instead.
    EXPECT_TRUE(feedback_list(paths, server.origin()).error().text().starts_with("Failed to read JSON: "));
}

TEST_F(Feedback, AStalledServerDoesNotHoldUpOtherCommands)
{
    commands::Services services;
    services.app_state = paths;
    runtime::Runtime runtime;
    commands::Registry registry = commands::Registry::with_all_commands().release_value();
    ASSERT_TRUE(commands::add_feedback_commands(registry, server.origin()));
    commands::Dispatcher dispatcher(std::move(registry), services, runtime);

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> order;
    // Each responder appends its command's name when its answer arrives, so order records
    // completion order.
    auto responder = [&](std::string name) {
        return std::make_shared<commands::Responder>([&, name](const commands::Answer&) {
            std::scoped_lock lock(mutex);
            order.push_back(name);
            arrived.notify_all();
        });
    };
    // With the server stalled feedback_list cannot finish; get_home, sent after it, must answer
    // first, showing the dispatcher does not wait on one command before running the next.
    server.stall();
    dispatcher.handle({ "feedback_list", json::parse("{}").release_value(), commands::Sender::app_page(),
        responder("feedback_list") });
    dispatcher.handle(
        { "get_home", json::parse("{}").release_value(), commands::Sender::app_page(), responder("get_home") });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] { return !order.empty(); }));
        EXPECT_EQ(order.front(), "get_home");
    }
    // Releasing the server lets the held feedback_list answer arrive second.
    server.release();
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return order.size() == 2; }));
    EXPECT_EQ(order.back(), "feedback_list");
}

TEST_F(Feedback, DiagnosticsLeaveFoldersAndAccountsOut)
{
    fs::create_directories(paths.root);
    // Settings with several folder-valued keys, each of which must be absent from the text.
    std::ofstream(paths.settings)
        << R"({"version":2,"theme":"dark","autosave":true,"export_defaults":{"page_numbers":true,"title_headers":true,)"
           R"("export_date":false,"geometry_block":false},"last_export_dir":"/home/u/x","git_sync_dir":"/g",)"
           R"("study_root":"/s","checklist_path":"/c.md"})";
    // The study log is looked up under LOCALAPPDATA; its 250 lines end in \r\n.
    testing::ScopedEnv local("LOCALAPPDATA", (folder / "la").string());
    fs::create_directories(folder / "la" / "Tessarine" / "cache" / "gnb");
    std::ofstream log(folder / "la" / "Tessarine" / "cache" / "gnb" / "log.txt");
    for (int i = 0; i < 250; ++i)
        log << "line " << i << "\r\n";
    log.close();
    // The tail is the last 100 lines, 150 to 249, with \r removed and no final newline.
    std::string text = diagnostics_text(paths, "1.3.28", "2.44.3");
    EXPECT_TRUE(text.starts_with(
        "Tessarine 1.3.28\nLinux (x86_64), WebKitGTK 2.44.3\n\nSettings (folders and accounts left out):\n{"));
    for (const char* gone : { "last_export_dir", "git_sync_dir", "study_root", "checklist_path", "/home/u/x" })
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    EXPECT_NE(text.find("\"geometry_block\": false"), std::string::npos);
    EXPECT_NE(text.find("Study log, last lines:\nline 150\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("line 249"));
    EXPECT_EQ(text.find("line 149"), std::string::npos);
    // The filter goes by key name: neither of these two is shareable.
    EXPECT_FALSE(is_shareable_key("keyboard_layout"));
    EXPECT_FALSE(is_shareable_key("Ä_USER_NAME"));
}

} // namespace
} // namespace tn::feedback
