#include "src/gif/gif.h"
#include "src/media/media_key.h"
#include "support/temp_folder.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;
using namespace tn;
using namespace tn::gif;

namespace {

const config::GifService kService { "https://api.gifs.example", { "gifs.example", "giphy.com", "tenor.com" } };

class FakeClient final : public HttpClient {
public:
    HttpOutcome get(const HttpGet& request) override
    {
        requests.push_back(request);
        auto found = answers.find(request.url);
        if (found == answers.end())
            return HttpFailure::Network;
        HttpOutcome outcome = found->second;
        if (auto* reply = std::get_if<HttpReply>(&outcome);
            reply && request.max_bytes && reply->body.size() > request.max_bytes)
            reply->body.resize(request.max_bytes);
        return outcome;
    }
    std::map<std::string, HttpOutcome> answers;
    std::vector<HttpGet> requests;
};

HttpReply reply(long status, std::string body, std::string location = "")
{
    return HttpReply { status, std::move(body), std::move(location) };
}

std::string search_error(FakeClient& client, std::string_view query = "x")
{
    auto result = gif_search(query, kService, client);
    return result ? "<results>" : result.error().text();
}

} // namespace

TEST(GifSearch, RequestsTheServicePaths)
{
    const std::pair<const char*, const char*> cases[] = {
        { "cats & dogs", "/api/v1/gifs/search?q=cats+%26+dogs&page=1&limit=24" },
        { "  \t ", "/api/v1/gifs/trending?page=1&limit=24" },
        { "", "/api/v1/gifs/trending?page=1&limit=24" },
        { " caf\xC3\xA9 ", "/api/v1/gifs/search?q=caf%C3%A9&page=1&limit=24" },
        { "a-b.c_d~e/f", "/api/v1/gifs/search?q=a-b.c_d~e%2Ff&page=1&limit=24" },
    };
    for (const auto& [query, path] : cases) {
        FakeClient client;
        (void)gif_search(query, kService, client);
        ASSERT_EQ(client.requests.size(), 1u);
        EXPECT_EQ(client.requests[0].url, kService.origin + path) << query;
        EXPECT_EQ(client.requests[0].headers,
            (std::vector<std::pair<std::string, std::string>> { { "User-Agent", "tessarine" } }));
        EXPECT_EQ(client.requests[0].time_limit, std::chrono::milliseconds(12000));
        EXPECT_EQ(client.requests[0].max_redirects, 10);
    }
}

TEST(GifSearch, FailureTexts)
{
    std::string url = kService.origin + search_path("x");
    const std::pair<HttpOutcome, const char*> cases[] = {
        { HttpFailure::Dns, "Couldn't reach GIF search (DNS failed)." },
        { HttpFailure::Connect, "Couldn't reach GIF search (connection failed)." },
        { HttpFailure::TooManyRedirects, "Couldn't reach GIF search (too many redirects)." },
        { HttpFailure::Network, "Couldn't reach GIF search (network error)." },
        { HttpFailure::Interrupted, "GIF search returned something unreadable." },
        { reply(429, R"({"error":"  quota exceeded "})"), "GIF search failed (429: quota exceeded)." },
        { reply(429, R"({"error":")" + std::string(81, 'm') + R"("})"), "GIF search failed (429)." },
        { reply(429, R"({"error":"two\nlines"})"), "GIF search failed (429)." },
        { reply(503, "<html>down</html>"), "GIF search failed (503)." },
        { reply(500, R"({"error":"bad \u0085 char"})"), "GIF search failed (500)." },
        { reply(200, "not json"), "GIF search returned something unreadable." },
        { reply(200, R"({"error":" key revoked "})"), "GIF search failed (key revoked)." },
        { reply(200, R"({"data":{}})"), "GIF search returned something unexpected." },
    };
    for (const auto& [outcome, text] : cases) {
        FakeClient client;
        client.answers[url] = outcome;
        EXPECT_EQ(search_error(client), text);
    }
}

TEST(GifSearch, ResultsKeepPositionsAndFallBack)
{
    FakeClient client;
    client.answers[kService.origin + search_path("x")] = reply(200, R"({"data":[
        {"url":"http://media.giphy.com/skipped.gif","id":"s"},
        {"url":"https://MEDIA.GIPHY.COM/a.gif","animated_preview":{"url":"https://media.giphy.com/a-small.gif"},
         "preview_url":"https://media.giphy.com/p.gif","width":200,"height":100,"id":"a1"},
        {"url":"https://x.gifs.example/b.gif","preview_url":"http://media.giphy.com/p.gif","width":200.5,"height":-3,"id":""},
        {"url":"https://media.tenor.com/c.gif","animated_preview":{"url":"ftp://x"},"preview_url":"https://t.tenor.com/p.gif","id":7,"width":4294967297},
        {"url":"https://giphy.com/bare.gif"},
        {"url":5}
    ]})");
    auto results = gif_search("x", kService, client);
    ASSERT_TRUE(results) << results.error().text();
    ASSERT_EQ(results->size(), 3u);
    const app::GifResult& a = results->at(0);
    EXPECT_EQ(a.id, "a1");
    EXPECT_EQ(a.url, "https://media.giphy.com/a.gif");
    EXPECT_EQ(a.preview, "https://media.giphy.com/a-small.gif");
    EXPECT_EQ(a.w, 200u);
    EXPECT_EQ(a.h, 100u);
    const app::GifResult& b = results->at(1);
    EXPECT_EQ(b.id, "gif-2");
    EXPECT_EQ(b.preview, b.url);
    EXPECT_EQ(b.w, 0u);
    EXPECT_EQ(b.h, 0u);
    const app::GifResult& c = results->at(2);
    EXPECT_EQ(c.id, "gif-3");
    EXPECT_EQ(c.preview, "https://t.tenor.com/p.gif");
    EXPECT_EQ(c.w, 1u);
}

TEST(GifLinks, ValidationTexts)
{
    const std::pair<const char*, const char*> cases[] = {
        { "HTTPS://Media.GIPHY.com/x.gif", "https://media.giphy.com/x.gif" },
        { "https://a.b.tenor.com/x.gif?q=1", "https://a.b.tenor.com/x.gif?q=1" },
        { "http://media.giphy.com/x.gif", "GIF links need to start with https." },
        { "https://giphy.com/x.gif", "That link isn't from a GIF host Tessarine can save." },
        { "https://evilgiphy.com/x.gif", "That link isn't from a GIF host Tessarine can save." },
        { "https://media.giphy.com.evil.net/x.gif", "That link isn't from a GIF host Tessarine can save." },
        { "media.giphy.com/x.gif", "That link isn't a GIF." },
        { "", "That link isn't a GIF." },
    };
    for (const auto& [link, expected] : cases) {
        auto checked = validate_gif_link(link, kService.domains);
        EXPECT_EQ(checked ? checked.value() : checked.error().text(), expected) << link;
    }
    EXPECT_EQ(https_link("https://x.y/p.gif"), "https://x.y/p.gif");
    EXPECT_FALSE(https_link("http://x.y/p.gif"));
}

class GifDownload : public ::testing::Test {
protected:
    std::string fetch(const std::string& link)
    {
        auto stored = download_gif(link, kService, m_client);
        return stored ? write_stored_media(stored.value()) : stored.error().text();
    }
    bool cache_is_empty() const
    {
        fs::path folder = m_folder / "la" / "Tessarine" / "cache" / "media";
        return !fs::exists(folder) || fs::is_empty(folder);
    }

    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
    FakeClient m_client;
    const std::string m_link = "https://media.giphy.com/a.gif";
};

TEST_F(GifDownload, SizesAndSignatures)
{
    std::string largest = "GIF89a" + std::string(kGifLimit - 1 - 6, '\0');
    m_client.answers[m_link] = reply(200, largest);
    std::string stored = fetch(m_link);
    EXPECT_EQ(stored,
        R"({"key":")" + media::media_key_for_bytes(largest, "gif")
            + R"(","mime":"image/gif","size":12582911,"name":""})");
    EXPECT_EQ(m_client.requests.back().max_bytes, kGifLimit);
    EXPECT_TRUE(m_client.requests.back().headers.empty());

    const std::pair<std::string, const char*> refused[] = {
        { "GIF89a" + std::string(kGifLimit, 'x'), "That GIF is too large." },
        { "\x89PNG\r\n\x1a\n....", "That file isn't a GIF." },
        { "GIF89", "That file isn't a GIF." },
        { "RIFF1234WEB", "That file isn't a GIF." },
    };
    for (const auto& [body, text] : refused) {
        m_client.answers[m_link] = reply(200, body);
        EXPECT_EQ(fetch(m_link), text);
    }
    m_client.answers[m_link] = reply(200, std::string("RIFF\x10\0\0\0WEBPVP8 ", 16));
    EXPECT_NE(fetch(m_link).find("\"mime\":\"image/webp\""), std::string::npos);
}

TEST_F(GifDownload, FailuresStoreNothing)
{
    const std::string other = "https://cdn.elsewhere.net/a.gif";
    const std::pair<HttpOutcome, const char*> cases[] = {
        { reply(404, "GIF89a not found"), "Couldn't download that GIF." },
        { HttpFailure::Dns, "Couldn't download that GIF." },
        { HttpFailure::Interrupted, "The download stopped." },
        { reply(302, "", other), "Couldn't download that GIF." },
        { reply(301, "", "http://media.giphy.com/b.gif"), "Couldn't download that GIF." },
    };
    for (const auto& [outcome, text] : cases) {
        m_client.answers[m_link] = outcome;
        m_client.answers[other] = reply(200, "GIF89a from elsewhere");
        EXPECT_EQ(fetch(m_link), text);
    }
    EXPECT_EQ(fetch("http://media.giphy.com/a.gif"), "GIF links need to start with https.");
    EXPECT_TRUE(cache_is_empty());
    for (const HttpGet& request : m_client.requests)
        EXPECT_NE(request.url, other);
}

TEST_F(GifDownload, RedirectsOnAcceptedHostsAreFollowedTenTimesAtMost)
{
    // A relative hop resolves against the current link.
    m_client.answers[m_link] = reply(302, "", "/b.gif");
    m_client.answers["https://media.giphy.com/b.gif"] = reply(301, "", "https://media.tenor.com/c.gif");
    m_client.answers["https://media.tenor.com/c.gif"] = reply(200, "GIF89a redirected");
    EXPECT_NE(fetch(m_link).find("image/gif"), std::string::npos);

    for (int hop = 0; hop <= 10; ++hop)
        m_client.answers["https://media.giphy.com/" + std::to_string(hop)]
            = reply(302, "", "https://media.giphy.com/" + std::to_string(hop + 1));
    m_client.answers["https://media.giphy.com/10"] = reply(200, "GIF89a after ten");
    EXPECT_NE(fetch("https://media.giphy.com/0").find("image/gif"), std::string::npos);
    m_client.answers["https://media.giphy.com/10"] = reply(302, "", "https://media.giphy.com/11");
    m_client.answers["https://media.giphy.com/11"] = reply(200, "GIF89a after eleven");
    EXPECT_EQ(fetch("https://media.giphy.com/0"), "Couldn't download that GIF.");
}
