/*
 * Checks the application context built from the embedded front end: the single main window, the
 * configuration and package data, the updater plugin settings and their public key, and the window
 * icon rules. context builds the AppContext on first use, and every test reads that same instance.
 * read_file and base64_decode are small helpers for comparing with files on disk and unpacking the
 * key.
 */
#include "config/app_context.h"
#include "config/app_icon.h"
#include "config/content_policy.h"
#include "config/update_server.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace tn::config;

namespace {

std::string read_file(const std::string& path)
{
    // Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string base64_decode(const std::string& text)
{
    // The output is sized to three bytes per four characters, the most the input can decode to.
    std::string out(text.size() / 4 * 3, '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return {};
    // EVP_DecodeBlock counts padding as zero bytes in its length, so one byte per trailing '=' is
    // cut off.
    size_t padding = text.size() - text.find_last_not_of('=') - 1;
    out.resize(static_cast<size_t>(length) - padding);
    return out;
}

const AppContext& context()
{
    // A function-local static, built on the first call and shared by all tests.
    static const AppContext built = build_app_context(embedded_frontend());
    return built;
}

} // namespace

TEST(ConfigContext, OneMainWindow)
{
    ASSERT_EQ(context().config.windows.size(), 1u);
    const WindowRecord& window = context().config.windows[0];
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.title, "Tessarine");
    EXPECT_EQ(window.page, "index.html");
    EXPECT_EQ(window.size.width, 1280);
    EXPECT_EQ(window.size.height, 800);
    ASSERT_TRUE(window.min_size.has_value());
    EXPECT_EQ(window.min_size->width, 900);
    EXPECT_EQ(window.min_size->height, 600);
    EXPECT_FALSE(window.max_size.has_value());
    EXPECT_TRUE(window.create_at_start);
    EXPECT_FALSE(window.centered);
    EXPECT_FALSE(window.maximized);
    EXPECT_FALSE(window.fullscreen);
    EXPECT_FALSE(window.always_on_top);
    EXPECT_TRUE(window.decorations);
    EXPECT_TRUE(window.resizable && window.maximizable && window.minimizable && window.closable);
    EXPECT_TRUE(window.visible && window.focus_at_start && window.focusable);
    EXPECT_FALSE(window.zoom_hotkeys);
    EXPECT_FALSE(window.browser_extensions);
    EXPECT_TRUE(window.general_autofill);
    EXPECT_TRUE(window.javascript);
    EXPECT_FALSE(window.private_browsing);
    EXPECT_EQ(window.drag_drop, DragDropHandling::ReportToPage);
    EXPECT_EQ(window.origin, "tessarine://app");
    EXPECT_FALSE(window.user_agent || window.data_directory || window.devtools || window.parent);
}

TEST(ConfigContext, ConfigurationAndPackage)
{
    const Configuration& config = context().config;
    EXPECT_EQ(config.product_name, "Tessarine");
    EXPECT_EQ(config.main_binary_name, "Tessarine");
    EXPECT_EQ(config.version, "1.3.28");
    EXPECT_EQ(config.identifier, "com.vardo.tessarine");
    EXPECT_EQ(config.identifier.size(), 19u);
    EXPECT_EQ(config.build.frontend_dist, "../dist");
    EXPECT_EQ(config.build.dev_url, "http://localhost:1420/");
    EXPECT_EQ(config.bundle.icons,
        (std::vector<std::string> {
            "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico" }));
    EXPECT_FALSE(config.tray_icon);

    const SecuritySettings& security = config.security;
    EXPECT_EQ(security.content_security_policy, content_security_policy());
    EXPECT_FALSE(security.development_policy.has_value());
    EXPECT_FALSE(security.freeze_prototype);
    EXPECT_TRUE(security.policy_modification_allowed);
    EXPECT_FALSE(security.asset_protocol.enabled);
    EXPECT_TRUE(security.asset_protocol.allowed_paths.empty());
    EXPECT_TRUE(security.capabilities.empty());
    EXPECT_TRUE(security.extra_headers.empty());

    const PackageInfo& package = context().package;
    EXPECT_EQ(package.name, "Tessarine");
    EXPECT_EQ(package.version.to_string(), "1.3.28");
    EXPECT_EQ(package.version.major, 1u);
    EXPECT_EQ(package.version.minor, 3u);
    EXPECT_EQ(package.version.patch, 28u);
    EXPECT_EQ(package.description, "Tessarine \u2014 local-first note-taking");
    EXPECT_EQ(package.description.size(), 37u);
    EXPECT_EQ(package.package_name, "tessarine-app");
    EXPECT_FALSE(package.authors.empty());

    EXPECT_FALSE(context().app_icon.has_value());
    EXPECT_FALSE(context().tray_icon.has_value());
    // The context carries the front end it was given.
    EXPECT_EQ(context().frontend.assets.data(), embedded_frontend().assets.data());
}

TEST(ConfigUpdater, SettingsShape)
{
    const auto& plugins = context().config.plugins;
    ASSERT_EQ(plugins.size(), 1u);
    ASSERT_EQ(plugins.count("updater"), 1u);
    const tn::json::Value& updater = plugins.at("updater");
    ASSERT_TRUE(updater.is_object());

    std::vector<std::string> keys;
    for (const auto& [key, value] : updater.as_object())
        keys.push_back(key);
    // Keys are compared in the order the object yields them.
    EXPECT_EQ(keys, (std::vector<std::string> { "endpoints", "pubkey", "windows" }));

    const tn::json::Value* endpoints = updater.find("endpoints");
    ASSERT_TRUE(endpoints && endpoints->is_array());
    ASSERT_EQ(endpoints->as_array().size(), 1u);
    // Only the host comes from update_host; the {{...}} placeholders stay as written.
    EXPECT_EQ(endpoints->as_array()[0].as_string(),
        "https://" + std::string(update_host()) + "/updates/{{target}}/{{arch}}/{{current_version}}");

    const tn::json::Value* windows = updater.find("windows");
    ASSERT_TRUE(windows && windows->is_object());
    ASSERT_EQ(windows->as_object().size(), 1u);
    ASSERT_TRUE(windows->find("installMode"));
    EXPECT_EQ(windows->find("installMode")->as_string(), "quiet");

    ASSERT_TRUE(updater.find("pubkey") && updater.find("pubkey")->is_string());
    // The key must equal update_public_key exactly.
    EXPECT_EQ(updater.find("pubkey")->as_string(), update_public_key());
}

// The key must be one minisign can use: a comment line naming the key id, then
// "Ed" + the 8-byte id (little-endian) + the 32-byte Ed25519 key in Base64.
TEST(ConfigUpdater, PublicKeyIsAMinisignKeyFile)
{
    std::string encoded(update_public_key());
    ASSERT_EQ(encoded.size(), 152u);
    // The outer Base64 holds a whole text file that ends in a newline.
    std::string file = base64_decode(encoded);
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(file.back(), '\n');

    size_t newline = file.find('\n');
    std::string comment = file.substr(0, newline);
    // The key line is everything after the first newline, minus the final newline, and must itself
    // hold no newline.
    std::string key_line = file.substr(newline + 1, file.size() - newline - 2);
    EXPECT_EQ(key_line.find('\n'), std::string::npos) << "two lines only";
    const std::string prefix = "untrusted comment: minisign public key ";
    // rfind at position 0 only matches at the start, so this checks that the comment line begins
    // with the prefix.
    ASSERT_EQ(comment.rfind(prefix, 0), 0u) << comment;

    std::string key = base64_decode(key_line);
    // The 42 bytes are 2 for "Ed", 8 for the id and 32 for the key.
    ASSERT_EQ(key.size(), 42u);
    EXPECT_EQ(key.substr(0, 2), "Ed");
    uint64_t id = 0;
    // Bytes 2 to 9 are read from last to first, so the little-endian id comes out as a number.
    // %llX prints it in upper-case hex without leading zeros, which must match the comment's tail.
    for (int i = 7; i >= 0; --i)
        id = (id << 8) | static_cast<unsigned char>(key[2 + i]);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(id));
    EXPECT_EQ(comment.substr(prefix.size()), hex);
}

TEST(ConfigIcon, SizeRule)
{
    // A reported width or height of zero or less becomes 32, and a positive one is kept, so {0,
    // 48} gives {32, 48}; load_window_icon must report the same size.
    const std::pair<IconSize, IconSize> cases[] = {
        { { 0, 0 }, { 32, 32 } },
        { { -1, -8 }, { 32, 32 } },
        { { 0, 48 }, { 32, 48 } },
        { { 48, 0 }, { 48, 32 } },
        { { 48, 48 }, { 48, 48 } },
        { { 1, 1 }, { 1, 1 } },
    };
    for (auto [reported, expected] : cases) {
        IconSize size = window_icon_size(reported);
        EXPECT_EQ(size, expected) << reported.width << "x" << reported.height;
        auto icon = load_window_icon(app_icon_png(), reported);
        ASSERT_TRUE(icon.is_ok());
        EXPECT_EQ(icon->size, expected);
    }
}

TEST(ConfigIcon, DefaultIconIsTheCompiledInApplicationIcon)
{
    // The compiled-in icon must equal the source tree's 256x256 file byte for byte.
    std::string on_disk = read_file(TN_SOURCE_ROOT "/icons/256x256.png");
    ASSERT_FALSE(on_disk.empty());
    EXPECT_EQ(app_icon_png(), on_disk);

    ASSERT_TRUE(context().default_window_icon.has_value());
    // Equal data pointers show the default icon uses the compiled-in bytes themselves.
    EXPECT_EQ(context().default_window_icon->png.data(), app_icon_png().data());
    EXPECT_EQ(context().default_window_icon->size, (IconSize { 256, 256 }));

    auto not_png = load_window_icon("GIF89a not a png at all", { 0, 0 });
    ASSERT_TRUE(not_png.is_error());
    EXPECT_EQ(not_png.error().text(), "not a PNG file");
    std::string truncated = on_disk.substr(0, 20);
    EXPECT_TRUE(load_window_icon(truncated, { 0, 0 }).is_error());
    std::string zero_width = on_disk;
    // In a PNG the first chunk's width sits at byte 16, after the 8-byte signature and the chunk's
    // length and type fields. Zeroing bytes 16 to 19 gives a zero width, and the 20-byte prefix
    // above ends right after the width, before the height.
    zero_width.replace(16, 4, std::string(4, '\0'));
    EXPECT_TRUE(load_window_icon(zero_width, { 0, 0 }).is_error());
}
