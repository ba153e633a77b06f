/*
 * Drives the media and gif commands through a Dispatcher built with every registered command, as
 * the app page would send them. Each call hands the dispatcher a Request with a Responder that
 * stores the Answer under a mutex. The test thread then waits on a condition variable until the
 * answer arrives or 30 seconds pass. LOCALAPPDATA is pointed into a temporary folder, so the media
 * cache under la/Tessarine/cache/media is fresh for each test. The gif test installs a slow HTTP
 * client to show that the dispatcher answers that command later without blocking handle.
 */
#include "records/json/reader.h"
#include "src/commands/dispatcher.h"
#include "src/gif/http_client.h"
#include "src/platform/installed.h"
#include "support/temp_folder.h"

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace tn;
using namespace tn::commands;

namespace {

class MediaCommands : public ::testing::Test {
protected:
    // The responder may run on another thread, so the answer is set and signalled under the lock;
    // if no answer comes, the expectation fails and the call yields "no answer".
    Answer call(std::string name, Body body, Headers headers = {})
    {
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<Answer> answer;
        auto responder = std::make_shared<Responder>([&](const Answer& given) {
            std::scoped_lock lock(mutex);
            answer = given;
            arrived.notify_all();
        });
        m_dispatcher.handle(
            Request { std::move(name), std::move(body), Sender::app_page(), responder, std::move(headers) });
        std::unique_lock lock(mutex);
        EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return answer.has_value(); }));
        return answer.value_or(Answer::error("no answer"));
    }
    static Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }
    static std::string ok(const std::string& json) { return "ok " + json; }
    // Formats an answer as "ok " or "err " plus its JSON, so a whole answer compares as one
    // string.
    static std::string shown(const Answer& answer) { return (answer.ok ? "ok " : "err ") + answer.json; }

    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
    Services m_services;
    runtime::Runtime m_runtime;
    // Declared after m_services and m_runtime, which it is built from, so both exist before it.
    Dispatcher m_dispatcher { Registry::with_all_commands().release_value(), m_services, m_runtime };
};

// Sleeps 300 ms before a 200 reply with an empty data list, longer than the 200 ms the gif test
// allows handle to take.
class DelayedGifService final : public gif::HttpClient {
public:
    gif::HttpOutcome get(const gif::HttpGet& request) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return gif::HttpReply { 200, R"({"data":[]})", "" };
    }
};

} // namespace

TEST_F(MediaCommands, MediaPutTakesTheBodyAndTheExtensionHeader)
{
    // The answer's mime follows the extension given in x-ext.
    Answer hello = call("media_put", bytes_of("hello"), { { "x-ext", "png" } });
    EXPECT_EQ(shown(hello), ok(R"({"key":"media/2cf24dba5fb0a30e.png","mime":"image/png","size":5,"name":""})"));
    fs::path file = m_folder / "la" / "Tessarine" / "cache" / "media" / "2cf24dba5fb0a30e.png";
    ASSERT_TRUE(fs::is_regular_file(file));
    // The file is aged two hours; the repeated put returns the same answer and leaves that time
    // unchanged, so identical bytes are not rewritten.
    auto old_time = fs::last_write_time(file) - std::chrono::hours(2);
    fs::last_write_time(file, old_time);
    EXPECT_EQ(shown(call("media_put", bytes_of("hello"), { { "x-ext", "png" } })), shown(hello));
    EXPECT_EQ(fs::last_write_time(file), old_time);

    struct Case {
        Headers headers;
        const char* ending;
    };
    // Extensions are lower-cased and lose a leading dot and any whitespace, while a missing, empty
    // or non-ASCII one becomes bin. Each ending includes the closing quote of the JSON string,
    // which is stripped because the key is compared after parsing.
    const Case cases[] = {
        { { { "x-ext", ".JPG" } }, ".jpg\"" },
        { {}, ".bin\"" },
        { { { "x-ext", "p\xC3\xA9g" } }, ".bin\"" },
        { { { "x-ext", "" } }, ".bin\"" },
        { { { "x-ext", "\tw e\tbp" } }, ".webp\"" },
    };
    for (const Case& c : cases) {
        Answer answer = call("media_put", bytes_of("extension case"), c.headers);
        ASSERT_TRUE(answer.ok) << answer.json;
        std::string key = json::parse(answer.json).value().find("key")->as_string();
        EXPECT_TRUE(key.ends_with(std::string(c.ending, std::strlen(c.ending) - 1))) << key;
    }
    // A JSON body instead of bytes is refused with "expected bytes".
    EXPECT_EQ(shown(call("media_put", json::parse("{}").release_value())), R"(err "expected bytes")");
}

TEST_F(MediaCommands, MediaPutLimit)
{
    // 104,857,600 bytes is the largest body accepted; one byte more gives "file-too-large", even
    // without an x-ext header.
    Bytes largest(104'857'600, 'x');
    Answer accepted = call("media_put", largest, { { "x-ext", "bin" } });
    EXPECT_TRUE(accepted.ok) << accepted.json;
    largest.push_back('x');
    EXPECT_EQ(shown(call("media_put", std::move(largest))), R"(err "file-too-large")");
}

// Each file command answers its short error code as the answer's JSON string, and the failed save
// creates no file.
TEST_F(MediaCommands, FileCommandsAnswerTheirCodes)
{
    std::string missing = (m_folder / "none.pdf").string();
    EXPECT_EQ(shown(call("media_import", json::parse(R"({"path":")" + missing + R"("})").release_value())),
        R"(err "file-missing")");
    std::string dest = (m_folder / "o.png").string();
    EXPECT_EQ(shown(call("media_save_as",
                  json::parse(R"({"key":"media/0000000000000000.png","dest":")" + dest + R"("})").release_value())),
        R"(err "file-save-failed")");
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_EQ(shown(call(
                  "media_open", json::parse(R"({"key":"media/0000000000000000.png","name":"a.png"})").release_value())),
        R"(err "file-open-failed")");
}

TEST_F(MediaCommands, GifSearchAnswersLaterWithoutHoldingTheCaller)
{
    platform::ScopedInstall<gif::HttpClient> install(std::make_shared<DelayedGifService>());
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<Answer> answer;
    auto responder = std::make_shared<Responder>([&](const Answer& given) {
        std::scoped_lock lock(mutex);
        answer = given;
        arrived.notify_all();
    });
    // handle must return within 200 ms, before the 300 ms service replies, with the responder
    // still unanswered; the answer arrives later on its own.
    auto started = std::chrono::steady_clock::now();
    m_dispatcher.handle(
        Request { "gif_search", json::parse(R"({"query":"cats"})").release_value(), Sender::app_page(), responder });
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    EXPECT_FALSE(responder->answered());
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return answer.has_value(); }));
    EXPECT_EQ(shown(*answer), "ok []");
}
