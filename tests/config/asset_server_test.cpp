/*
 * Checks the server side of the embedded front end: the generated table of Brotli-compressed
 * files, lookup by path, and serve_frontend_asset. That function turns a request path into a table
 * entry, decompresses it to its recorded size and attaches a MIME type. HTML pages also get a
 * Content-Security-Policy header, the base policy plus the script hashes; other files get no
 * headers. Served bodies are compared byte for byte with the fixture files on disk. Changing the
 * fixture folder therefore means updating the expected path and hash lists too.
 */
#include "config/asset_codec.h"
#include "config/asset_server.h"
#include "config/content_policy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// These tests run against tests/config/fixtures/dist embedded by the real
// generator (tn_embed_frontend in this folder's CMakeLists.txt).

using namespace tn::config;

namespace {

// TN_TEST_SOURCE_DIR is a string literal from the build, joined to the suffix by literal
// concatenation. Originals are read from the source tree, independent of the embedded copy.
const std::string kDist = TN_TEST_SOURCE_DIR "/fixtures/dist";

// Returns the whole file as bytes. A missing file gives an empty string rather than an error, so a
// wrong path shows up as a body mismatch.
std::string read_fixture(const std::string& path)
{
    std::ifstream in(kDist + path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Returns the value of the first header whose name matches exactly, case included. The static
// empty string lets it return a reference when the header is absent.
const std::string& header(const ServedAsset& served, const std::string& name)
{
    static const std::string none;
    for (const auto& [key, value] : served.headers) {
        if (key == name)
            return value;
    }
    return none;
}

} // namespace

TEST(ConfigEmbeddedFrontend, GeneratorRoundTrip)
{
    const EmbeddedFrontend& frontend = embedded_frontend();
    std::vector<std::string> paths;
    for (const EmbeddedAsset& asset : frontend.assets)
        paths.emplace_back(asset.path);
    // The expected list is in ascending byte order of path, and it includes the name with a space
    // and the empty file.
    EXPECT_EQ(paths,
        (std::vector<std::string> { "/assets/empty.txt", "/assets/main-Bx7f2k.js", "/assets/main-C3d9aa.css",
            "/assets/pdf.worker.min-Zx81.mjs", "/assets/print-Q1w2e3.js", "/assets/space name.json", "/favicon.png",
            "/index.html", "/licenses/Fixture-LICENSE.txt", "/print.html" }));

    for (const EmbeddedAsset& asset : frontend.assets) {
        std::string original = read_fixture(std::string(asset.path));
        EXPECT_EQ(asset.size, original.size()) << asset.path;
        // Decompressing against the recorded size makes that size part of the check: an entry with
        // a wrong size fails here even if its stream is intact.
        auto bytes = brotli_decompress(asset.brotli, asset.size);
        ASSERT_TRUE(bytes.is_ok()) << asset.path << ": " << bytes.error().text();
        EXPECT_EQ(bytes.value(), original) << asset.path;
        // find must return the table's own entry, so pointers are compared.
        EXPECT_EQ(frontend.find(asset.path), &asset);
    }
    EXPECT_EQ(frontend.find("/missing.js"), nullptr);
    EXPECT_EQ(frontend.find(""), nullptr);

    // One hash per ".js" and ".mjs" file, in path order; the literals come from
    // `sha256sum <file> | cut -c1-64 | xxd -r -p | base64`.
    std::vector<std::string> hashes(frontend.script_hashes.begin(), frontend.script_hashes.end());
    // The three hashes belong to main-Bx7f2k.js, pdf.worker.min-Zx81.mjs and print-Q1w2e3.js, in
    // that path order.
    EXPECT_EQ(hashes,
        (std::vector<std::string> {
            "'sha256-iBhj/s9702CkcJPk61+ymVSlfchvkd/8nlH6X/U5psk='",
            "'sha256-FsWaRCOW4oJoN07Sc5KBI8WbT70L8JOMuguVzIdoqpo='",
            "'sha256-/fg0Q/yi+YRCqSaScZB9oLOdJDB3nIcg8R5jplQNegw='",
        }));

    // Both HTML pages get an entry even though neither has inline scripts, so their hash lists are
    // empty.
    ASSERT_EQ(frontend.inline_hashes.size(), 2u);
    EXPECT_EQ(frontend.inline_hashes[0].page, "/index.html");
    EXPECT_EQ(frontend.inline_hashes[1].page, "/print.html");
    EXPECT_TRUE(frontend.inline_hashes_of("/index.html").empty());
    EXPECT_TRUE(frontend.inline_hashes_of("/print.html").empty());
}

TEST(ConfigAssetServer, PagesCarryThePolicyWithScriptHashes)
{
    const EmbeddedFrontend& frontend = embedded_frontend();
    std::string policy = content_security_policy();
    // The expected header is built from the same base policy and hashes the server is given.
    // Asserting that it differs from the base policy proves hashes were actually added.
    std::string expected = policy_with_script_hashes(policy, frontend.script_hashes, {});
    ASSERT_NE(expected, policy);
    EXPECT_NE(
        expected.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-iBhj/s9702CkcJPk61+ymVSlfchvkd/8nlH6X/U5psk=' "
                      "'sha256-FsWaRCOW4oJoN07Sc5KBI8WbT70L8JOMuguVzIdoqpo=' "
                      "'sha256-/fg0Q/yi+YRCqSaScZB9oLOdJDB3nIcg8R5jplQNegw='; connect-src"),
        std::string::npos)
        << expected;

    // Every spelling here must reach index.html. The root and an empty path both map to it, a
    // query and fragment are dropped, and a doubled slash or a '/./' segment is collapsed.
    for (const char* path : { "/", "", "/index.html", "/index.html?lang=en#top", "//index.html", "/./index.html" }) {
        auto served = serve_frontend_asset(frontend, policy, path);
        ASSERT_TRUE(served.is_ok()) << path << ": " << served.error().text();
        EXPECT_EQ(served->body, read_fixture("/index.html")) << path;
        EXPECT_EQ(served->mime_type, "text/html");
        // Exactly one header: pages carry the policy and nothing else.
        ASSERT_EQ(served->headers.size(), 1u);
        EXPECT_EQ(header(served.value(), "Content-Security-Policy"), expected) << path;
    }

    // print.html carries the same full policy as index.html.
    auto print = serve_frontend_asset(frontend, policy, "/print.html");
    ASSERT_TRUE(print.is_ok());
    EXPECT_EQ(header(print.value(), "Content-Security-Policy"), expected);
}

TEST(ConfigAssetServer, OtherFilesHaveTheirTypeAndNoPolicy)
{
    struct Case {
        const char* request;
        const char* file;
        const char* mime;
    };
    const Case cases[] = {
        { "/assets/main-Bx7f2k.js", "/assets/main-Bx7f2k.js", "text/javascript" },
        { "/assets/pdf.worker.min-Zx81.mjs", "/assets/pdf.worker.min-Zx81.mjs", "text/javascript" },
        { "/assets/main-C3d9aa.css?v=3", "/assets/main-C3d9aa.css", "text/css" },
        { "/assets/space%20name.json", "/assets/space name.json", "application/json" },
        { "/favicon.png", "/favicon.png", "image/png" },
        { "/licenses/Fixture-LICENSE.txt", "/licenses/Fixture-LICENSE.txt", "text/plain" },
        { "/assets/empty.txt", "/assets/empty.txt", "text/plain" },
    };
    // The request may carry a query or percent-encoding, while the file column holds the decoded
    // name on disk: '%20' becomes a space.
    for (const Case& c : cases) {
        auto served = serve_frontend_asset(embedded_frontend(), content_security_policy(), c.request);
        ASSERT_TRUE(served.is_ok()) << c.request << ": " << served.error().text();
        EXPECT_EQ(served->body, read_fixture(c.file)) << c.request;
        EXPECT_EQ(served->mime_type, c.mime) << c.request;
        // Non-HTML responses have no headers at all, not even the policy.
        EXPECT_TRUE(served->headers.empty()) << c.request;
    }
}

TEST(ConfigAssetServer, MimeTypesByExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/a.html", "text/html" },
        { "/a.HTML", "text/html" },
        { "/a.mjs", "text/javascript" },
        { "/a.map", "application/json" },
        { "/a.svg", "image/svg+xml" },
        { "/a.ico", "image/x-icon" },
        { "/f.woff", "font/woff" },
        { "/f.woff2", "font/woff2" },
        { "/f.ttf", "font/ttf" },
        { "/pdfjs/wasm/openjpeg.wasm", "application/wasm" },
        { "/noext", "application/octet-stream" },
        { "/dir.d/noext", "application/octet-stream" },
        { "/a.bin", "application/octet-stream" },
    };
    // Only the final extension counts, matched without regard to case ('.HTML'). A dot in a folder
    // name is not an extension. Unknown or missing extensions fall back to
    // application/octet-stream.
    for (auto [path, mime] : cases)
        EXPECT_EQ(mime_type_for_path(path), mime) << path;
}

TEST(ConfigAssetServer, RefusesUnknownAndEscapingPaths)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/x", "Not found: /x" },
        { "/x?y=1#z", "Not found: /x" },
        { "/assets/", "Not found: /assets/" },
        { "/assets", "Not found: /assets" },
        { "/assets/../index.html", "Not found: /assets/../index.html" },
        { "/../index.html", "Not found: /../index.html" },
        { "/%2e%2e/index.html", "Not found: /%2e%2e/index.html" },
        { "/assets/%2E%2E/index.html", "Not found: /assets/%2E%2E/index.html" },
        { "/index.html%00.js", "Not found: /index.html%00.js" },
        { "/index%zz.html", "Not found: /index%zz.html" },
        { "/index.html%", "Not found: /index.html%" },
        { "/INDEX.HTML", "Not found: /INDEX.HTML" },
    };
    // Dot-dot segments, plain or percent-encoded, an encoded NUL, bad or truncated escapes, a case
    // change and bare folder names all give the same Not found error. The error repeats the
    // request without its query and fragment but with its escapes as sent.
    for (auto [request, text] : cases) {
        auto served = serve_frontend_asset(embedded_frontend(), content_security_policy(), request);
        ASSERT_TRUE(served.is_error()) << request;
        EXPECT_EQ(served.error().text(), text);
    }
}

TEST(ConfigAssetServer, DamagedEntryIsAnErrorNotGarbage)
{
    // The entry claims 40 bytes, but its data is not a Brotli stream. Serving must fail with a
    // fixed prefix naming the file, followed by the decoder's text.
    static constexpr EmbeddedAsset assets[] = { { "/index.html", "definitely not brotli", 40 } };
    // Only the asset list is filled; both hash lists are left empty.
    EmbeddedFrontend broken { assets, {}, {} };
    auto served = serve_frontend_asset(broken, "default-src 'self'", "/");
    ASSERT_TRUE(served.is_error());
    EXPECT_EQ(served.error().text().rfind("Embedded file /index.html is damaged: ", 0), 0u) << served.error().text();
}

TEST(ConfigAssetServer, ServesThroughTheContext)
{
    // This overload takes the base policy from context.config.security instead of a parameter. The
    // expectation rebuilds the header from that same field.
    AppContext context = build_app_context(embedded_frontend());
    auto served = serve_frontend_asset(context, "/index.html");
    ASSERT_TRUE(served.is_ok());
    EXPECT_EQ(header(served.value(), "Content-Security-Policy"),
        policy_with_script_hashes(
            context.config.security.content_security_policy, embedded_frontend().script_hashes, {}));
}
