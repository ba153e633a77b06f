/*
 * Checks media_protocol against a medium stored through store_media_bytes while LOCALAPPDATA
 * points at a per-test temporary folder. media_protocol answers a media path with a status,
 * headers and body. The fixture stores 1000 bytes and turns the returned key into a request path.
 * The tests then drive single byte ranges, whole reads, preflight requests and missing keys
 * through media_protocol. The last test checks how media_request_from turns a scheme address, a
 * method and a Range header into the path, preflight flag and optional range. Header names are
 * compared in order, so reordering the headers of an answer breaks these tests.
 */
#include "src/media/media_key.h"
#include "src/media/media_protocol.h"
#include "src/media/media_registry.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tn::media;

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

std::string header(const MediaAnswer& answer, std::string_view name)
{
    for (const auto& [key, value] : answer.headers)
        if (key == name)
            return value;
    return "<none>";
}

// Header names in answer order, for checks on which headers are present and in what sequence.
std::vector<std::string> names(const MediaAnswer& answer)
{
    std::vector<std::string> out;
    for (const auto& pair : answer.headers)
        out.push_back(pair.first);
    return out;
}

class MediaProtocol : public ::testing::Test {
protected:
    // SetUp runs after the members are built, so m_local already points LOCALAPPDATA at the
    // temporary folder when the bytes are stored.
    void SetUp() override
    {
        // Content unique to this process run keeps the process-wide
        // registry's memory of other tests out of the way.
        for (int i = 0; i < 1000; ++i)
            m_bytes += static_cast<char>((i * 7 + 3) & 0xFF);
        // A fatal assertion in SetUp stops the test before its body runs, so no test sees an empty
        // m_key.
        auto stored = store_media_bytes(m_bytes, "bin");
        ASSERT_TRUE(stored);
        m_key = stored.value().key;
        // Keys start with "media/", six characters, so substr(6) leaves the file name;
        // "media/<hash>.bin" becomes the path "/<hash>.bin".
        m_path = "/" + m_key.substr(6);
    }

    tn::testing::TempFolder m_folder;
    // Declared after m_folder so that it is built from the folder's path and destroyed before the
    // folder.
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
    std::string m_bytes;
    std::string m_key;
    std::string m_path;
};

// One Range header and the answer it must give: the status, the Content-Range value, and the slice
// of m_bytes expected as body, given as a size and a start offset.
struct RangeCase {
    const char* range;
    uint16_t status;
    const char* content_range;
    size_t body_size;
    size_t body_start;
};

} // namespace

TEST_F(MediaProtocol, RangesOfAThousandBytes)
{
    const RangeCase cases[] = {
        { "bytes=0-499", 206, "bytes 0-499/1000", 500, 0 },
        { "bytes=500-", 206, "bytes 500-999/1000", 500, 500 },
        { "bytes=-200", 206, "bytes 800-999/1000", 200, 800 },
        { "bytes=900-5000", 206, "bytes 900-999/1000", 100, 900 },
        { "bytes=-5000", 206, "bytes 0-999/1000", 1000, 0 },
        { "bytes=1000-", 416, "bytes */1000", 0, 0 },
        { "bytes=0-1,5-6", 416, "bytes */1000", 0, 0 },
        { "bytes=-0", 416, "bytes */1000", 0, 0 },
        { "items=0-1", 416, "bytes */1000", 0, 0 },
        { "bytes=+10-+20", 206, "bytes 10-20/1000", 11, 10 },
        { "  bytes=0-9 \t", 206, "bytes 0-9/1000", 10, 0 },
        { "Bytes=0-9", 416, "bytes */1000", 0, 0 },
        { "bytes=10-x", 416, "bytes */1000", 0, 0 },
        { "bytes=5-4", 416, "bytes */1000", 0, 0 },
        { "bytes=99999999999999999999-", 416, "bytes */1000", 0, 0 },
    };
    for (const RangeCase& c : cases) {
        MediaAnswer answer = media_protocol(m_path, std::string(c.range), false);
        SCOPED_TRACE(c.range);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(header(answer, "Content-Range"), c.content_range);
        // For a 416 row the expected body is substr(0, 0), which is empty.
        EXPECT_EQ(answer.body, m_bytes.substr(c.body_start, c.body_size));
        // A refused range carries no Content-Length. A partial one carries the slice length, which
        // counts both ends: bytes=+10-+20 gives 11.
        if (c.status == 416)
            EXPECT_EQ(header(answer, "Content-Length"), "<none>");
        else
            EXPECT_EQ(header(answer, "Content-Length"), std::to_string(c.body_size));
    }
}

TEST_F(MediaProtocol, WholeMediumPreflightAndMissingKeys)
{
    // A doubled leading slash still finds the medium, and with no Range the answer is 200 with the
    // full body.
    MediaAnswer whole = media_protocol("//" + m_path.substr(1), std::nullopt, false);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, m_bytes);
    EXPECT_EQ(names(whole),
        (std::vector<std::string> { "Access-Control-Allow-Origin", "Access-Control-Expose-Headers", "Content-Type",
            "Accept-Ranges", "Cache-Control", "Content-Length" }));
    // The key was stored with the extension "bin", so the generic binary type is served.
    EXPECT_EQ(header(whole, "Content-Type"), "application/octet-stream");

    // An OPTIONS preflight gets 204 and the four CORS headers even though /notes.txt is not a
    // stored key.
    MediaAnswer options = media_protocol("/notes.txt", std::nullopt, true);
    EXPECT_EQ(options.status, 204);
    EXPECT_EQ(options.headers,
        (Headers { { "Access-Control-Allow-Origin", "*" },
            { "Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length" },
            { "Access-Control-Allow-Headers", "Range" }, { "Access-Control-Allow-Methods", "GET, OPTIONS" } }));
    EXPECT_TRUE(options.body.empty());

    // A path that is not a media key gives 404 with only the two CORS headers, even when a Range
    // is present.
    MediaAnswer missing = media_protocol("/notes.txt", std::string("bytes=0-1"), false);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(
        names(missing), (std::vector<std::string> { "Access-Control-Allow-Origin", "Access-Control-Expose-Headers" }));

    // Known once, then its cache file goes: 404 that still names the type.
    fs::remove(media_cache_path(m_key));
    MediaAnswer gone = media_protocol(m_path, std::nullopt, false);
    EXPECT_EQ(gone.status, 404);
    // Compared with the whole answer, only Content-Length is missing.
    EXPECT_EQ(names(gone),
        (std::vector<std::string> { "Access-Control-Allow-Origin", "Access-Control-Expose-Headers", "Content-Type",
            "Accept-Ranges", "Cache-Control" }));
}

TEST_F(MediaProtocol, EmptyMedium)
{
    // Stored with the extension "txt", an empty medium is served as UTF-8 text with a length of 0.
    auto stored = store_media_bytes("", "txt");
    ASSERT_TRUE(stored);
    std::string path = "/" + stored.value().key.substr(6);
    MediaAnswer whole = media_protocol(path, std::nullopt, false);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(header(whole, "Content-Length"), "0");
    EXPECT_EQ(header(whole, "Content-Type"), "text/plain; charset=utf-8");
    // No range of an empty medium can be satisfied, not even a one-byte suffix, and the
    // Content-Range total is 0.
    for (const char* range : { "bytes=0-0", "bytes=0-", "bytes=-1" }) {
        MediaAnswer refused = media_protocol(path, std::string(range), false);
        EXPECT_EQ(refused.status, 416) << range;
        EXPECT_EQ(header(refused, "Content-Range"), "bytes */0") << range;
    }
}

TEST(MediaSchemeEntry, HandsOnPathMethodAndRange)
{
    // The query string is cut off, and percent escapes stay as written.
    MediaRequest query = media_request_from("tnmedia://localhost/abc%20d?x=1", "GET", nullptr);
    EXPECT_EQ(query.path, "/abc%20d");
    EXPECT_FALSE(query.preflight);
    EXPECT_FALSE(query.range);
    // With no path, or only a query, the path defaults to "/".
    EXPECT_EQ(media_request_from("tnmedia://localhost", "GET", nullptr).path, "/");
    EXPECT_EQ(media_request_from("tnmedia://localhost?q", "GET", nullptr).path, "/");
    // Only the exact upper-case OPTIONS marks a preflight; the lower-case "options" does not.
    for (const char* method : { "GET", "HEAD", "POST", "options" })
        EXPECT_FALSE(media_request_from("tnmedia://localhost/a", method, nullptr).preflight) << method;
    EXPECT_TRUE(media_request_from("tnmedia://localhost/a", "OPTIONS", nullptr).preflight);

    // A Range header is passed on unchanged with its blanks, and an empty header stays present as
    // an empty string.
    EXPECT_EQ(media_request_from("tnmedia://localhost/a", "GET", "bytes=0-3\t").range, "bytes=0-3\t");
    EXPECT_EQ(media_request_from("tnmedia://localhost/a", "GET", "").range, "");
    // A header holding a byte of 0x80 or above, or a control byte other than tab, is dropped as if
    // no Range had been sent.
    EXPECT_FALSE(media_request_from("tnmedia://localhost/a", "GET", "bytes=0-\x80").range);
    EXPECT_FALSE(media_request_from("tnmedia://localhost/a", "GET", "bytes=0-\x01").range);
}
