/*
 * Checks the permission tables the program builds in. manifest_table() maps each plugin name to
 * its permissions and its default set. main_window_permissions() gives the allowed keys, each with
 * its grants. resolve() checks a capability's references against the manifests, and
 * check_framework_command() judges one call by window label, command key and page origin. Every
 * test reads these results only and changes no shared state, so the tests can run in any order;
 * glob_match is tried on its own at the end.
 */
#include "config/permissions/authority.h"
#include "config/permissions/manifest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tn::config::permissions {
namespace {

// Counts the allowed keys that start with "plugin:<name>|". For "app", the key
// "plugin:app|version" counts, but "plugin:autostart|enable" does not, because the '|' closes the
// prefix. A key shorter than the prefix compares as a shorter substring and so never counts.
size_t allowed_in_plugin(const ResolvedPermissions& table, const std::string& plugin)
{
    std::string prefix = "plugin:" + plugin + "|";
    size_t count = 0;
    for (const auto& [key, grants] : table.allowed)
        count += key.compare(0, prefix.size(), prefix) == 0;
    return count;
}

// For each of the fourteen manifests, checks the permission count, a default set named "default"
// with its member count, no named sets, and exactly one command per permission.
TEST(ConfigPermissions, ManifestTableHasTheFourteenPluginsWithTheirCounts)
{
    struct Expected {
        size_t permissions;
        size_t defaults;
    };
    // The first number is the permission count and the second is the default set's size. Every
    // permission count here is even, and core has no permissions of its own, only nine defaults.
    const std::map<std::string, Expected> expected {
        { "autostart", { 6, 3 } },
        { "core", { 0, 9 } },
        { "core:app", { 32, 8 } },
        { "core:event", { 8, 4 } },
        { "core:image", { 10, 5 } },
        { "core:menu", { 44, 22 } },
        { "core:path", { 16, 8 } },
        { "core:resources", { 2, 1 } },
        { "core:tray", { 24, 12 } },
        { "core:webview", { 36, 4 } },
        { "core:window", { 158, 28 } },
        { "dialog", { 10, 3 } },
        { "process", { 4, 2 } },
        { "updater", { 8, 4 } },
    };
    const ManifestTable& table = manifest_table();
    // Equal sizes, together with finding every expected name below, mean the table holds exactly
    // these fourteen names and no others.
    ASSERT_EQ(table.size(), expected.size());
    for (const auto& [name, counts] : expected) {
        SCOPED_TRACE(name);
        // The ASSERT stops this plugin's checks here, so table.at() never throws std::out_of_range
        // on a missing name.
        ASSERT_TRUE(table.count(name));
        const Manifest& manifest = table.at(name);
        EXPECT_EQ(manifest.permissions.size(), counts.permissions);
        ASSERT_TRUE(manifest.default_set.has_value());
        EXPECT_EQ(manifest.default_set->identifier, "default");
        EXPECT_EQ(manifest.default_set->members.size(), counts.defaults);
        EXPECT_TRUE(manifest.named_sets.empty());
        // Each permission names exactly one command, on one side only.
        for (const auto& [identifier, permission] : manifest.permissions) {
            // rfind from position 0 only matches at index 0, so this is a starts-with test. Any
            // identifier that does not start with "allow-" is expected to carry one denied command
            // and no allowed one.
            bool allow = identifier.rfind("allow-", 0) == 0;
            EXPECT_EQ(permission.allowed_commands.size(), allow ? 1u : 0u) << identifier;
            EXPECT_EQ(permission.denied_commands.size(), allow ? 0u : 1u) << identifier;
        }
    }
}

// Permissions are kept in byte order of their identifiers, so begin() and prev(end()) are the
// smallest and largest identifiers.
TEST(ConfigPermissions, IdentifiersFollowTheRuleAndSortByBytes)
{
    const Manifest& window = manifest_table().at("core:window");
    const Permission& title = window.permissions.at("allow-set-title");
    EXPECT_EQ(title.allowed_commands, std::vector<std::string> { "set_title" });
    EXPECT_EQ(window.permissions.at("deny-set-title").denied_commands, std::vector<std::string> { "set_title" });
    // Every allow- precedes every deny- in identifier order.
    EXPECT_EQ(window.permissions.begin()->first, "allow-activity-name");
    EXPECT_EQ(std::prev(window.permissions.end())->first, "deny-unminimize");

    const Manifest& tray = manifest_table().at("core:tray");
    // "allow-set-icon" is a prefix of both following identifiers, so it sorts first. The other two
    // first differ at "a" against "w" after "allow-set-icon-", so "-as-template" comes before
    // "-with-as-template".
    auto icon = tray.permissions.find("allow-set-icon");
    // Asserted first, because std::next on an end iterator would be undefined.
    ASSERT_NE(icon, tray.permissions.end());
    EXPECT_EQ(std::next(icon)->first, "allow-set-icon-as-template");
    EXPECT_EQ(std::next(icon, 2)->first, "allow-set-icon-with-as-template");

    // Default sets keep their given order, not identifier order.
    const auto& path_defaults = manifest_table().at("core:path").default_set->members;
    EXPECT_EQ(path_defaults.front(), "allow-resolve-directory");
    EXPECT_EQ(path_defaults.back(), "allow-is-absolute");
    // The expected third member is built from the command constant through allow_identifier, not
    // written out as a literal.
    EXPECT_EQ(manifest_table().at("core:app").default_set->members[2], allow_identifier(kToolkitVersionCommand));
    // The core default set names other plugins' sets as "<plugin>:<set>", and the first of them is
    // core:path's default set.
    EXPECT_EQ(manifest_table().at("core").default_set->members.front(), "core:path:default");
}

// Three allow- and three deny- identifiers in the dialog manifest all stand for the single command
// "message".
TEST(ConfigPermissions, DialogAliasesAllStandForMessage)
{
    const Manifest& dialog = manifest_table().at("dialog");
    // alias is a std::string so that "allow-" + alias concatenates; two string literals cannot be
    // joined with +.
    for (std::string alias : { "ask", "confirm", "message" }) {
        EXPECT_EQ(dialog.permissions.at("allow-" + alias).allowed_commands, std::vector<std::string> { "message" });
        EXPECT_EQ(dialog.permissions.at("deny-" + alias).denied_commands, std::vector<std::string> { "message" });
    }
    // The extra parentheses keep the commas of the braced vector from splitting the macro's
    // arguments.
    EXPECT_EQ(dialog.default_set->members, (std::vector<std::string> { "allow-message", "allow-save", "allow-open" }));
}

// The main window's table allows 112 keys and denies none, has no scopes, and leaves the app
// command check off. Each key holds exactly one grant, for local pages of the window labelled
// "main", with no webview patterns and no scope.
TEST(ConfigPermissions, MainWindowTableHas112KeysWithOneLocalMainGrantEach)
{
    const ResolvedPermissions& table = main_window_permissions();
    // 112 is the sum of the per-plugin counts below: 8+3+3+4+5+22+8+2+1+12+4+4+36.
    EXPECT_EQ(table.allowed.size(), 112u);
    EXPECT_TRUE(table.denied.empty());
    EXPECT_TRUE(table.command_scopes.empty());
    EXPECT_TRUE(table.global_scopes.empty());
    EXPECT_FALSE(table.app_command_check);
    for (const auto& [key, grants] : table.allowed) {
        // Asserted, so grants[0] is never read from an empty list.
        ASSERT_EQ(grants.size(), 1u) << key;
        EXPECT_EQ(grants[0].context, PageOrigin::Local) << key;
        EXPECT_EQ(grants[0].window_patterns, std::vector<std::string> { "main" }) << key;
        EXPECT_TRUE(grants[0].webview_patterns.empty()) << key;
        EXPECT_FALSE(grants[0].scope.has_value()) << key;
    }

    // Keys use the short plugin name, "window" rather than "core:window". Each count equals that
    // plugin's default set size from the first test except window, which has 36 keys against 28
    // defaults.
    const std::map<std::string, size_t> per_plugin { { "app", 8 }, { "autostart", 3 }, { "dialog", 3 }, { "event", 4 },
        { "image", 5 }, { "menu", 22 }, { "path", 8 }, { "process", 2 }, { "resources", 1 }, { "tray", 12 },
        { "updater", 4 }, { "webview", 4 }, { "window", 36 } };
    // No key can count for two plugins, because of the '|' in the prefix. Since these counts add
    // up to the table's 112 keys, every allowed key belongs to one of these thirteen plugins.
    for (const auto& [plugin, count] : per_plugin)
        EXPECT_EQ(allowed_in_plugin(table, plugin), count) << plugin;
}

// An unknown identifier in a known plugin fails with a text that names both the identifier and the
// plugin. A reference to an unknown plugin fails too.
TEST(ConfigPermissions, ResolvingAnUnknownReferenceFails)
{
    // A local copy, so the entries pushed and replaced below change only this test's capability.
    Capability capability = main_capability();
    capability.permissions.push_back("core:window:allow-fly");
    auto resolved = resolve(capability, manifest_table());
    ASSERT_TRUE(resolved.is_error());
    EXPECT_EQ(resolved.error().text(), "permission core:window:allow-fly is not defined by core:window");

    // This overwrites the entry added above, so the list again differs from main_capability() by
    // one reference only.
    capability.permissions.back() = "nowhere:default";
    EXPECT_TRUE(resolve(capability, manifest_table()).is_error());
}

// One call to judge. key is the command key as the front end sends it, and allowed is the expected
// verdict.
struct CallCase {
    const char* key;
    bool allowed;
};

class ConfigPermissionsJudging : public ::testing::TestWithParam<CallCase> { };

// Every case comes from the window labelled "main", with check_framework_command's default origin.
TEST_P(ConfigPermissionsJudging, FromALocalPageOfMain)
{
    auto result = check_framework_command("main", GetParam().key);
    if (GetParam().allowed) {
        // gtest evaluates the streamed message only when the expectation fails, so error() is read
        // only on a failed result.
        EXPECT_TRUE(result.is_ok()) << result.error().text();
    } else {
        // Asserted, so error() is never read from an ok result.
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().text(), std::string("Command ") + GetParam().key + " not allowed by ACL");
    }
}

// The refused rows show that keys match exactly. The long plugin name "core:window", a capitalised
// "Hide" and an unlisted plugin are all refused.
INSTANTIATE_TEST_SUITE_P(FrontEndCalls, ConfigPermissionsJudging,
    ::testing::Values(
        // What the front end calls.
        CallCase { "plugin:dialog|open", true }, CallCase { "plugin:dialog|save", true },
        CallCase { "plugin:dialog|message", true }, CallCase { "plugin:window|hide", true },
        CallCase { "plugin:window|show", true }, CallCase { "plugin:process|restart", true },
        CallCase { "plugin:window|close", true }, CallCase { "plugin:window|destroy", true },
        CallCase { "plugin:window|set_position", true }, CallCase { "plugin:window|set_size", true },
        CallCase { "plugin:window|maximize", true }, CallCase { "plugin:window|set_fullscreen", true },
        CallCase { "plugin:window|is_fullscreen", true }, CallCase { "plugin:window|outer_position", true },
        CallCase { "plugin:window|outer_size", true }, CallCase { "plugin:window|is_maximized", true },
        CallCase { "plugin:event|listen", true }, CallCase { "plugin:event|unlisten", true },
        CallCase { "plugin:app|version", true }, CallCase { "plugin:autostart|enable", true },
        CallCase { "plugin:autostart|disable", true }, CallCase { "plugin:updater|check", true },
        CallCase { "plugin:updater|download", true }, CallCase { "plugin:updater|install", true },
        CallCase { "plugin:updater|download_and_install", true }, CallCase { "plugin:resources|close", true },
        // The program's own commands are not looked up.
        CallCase { "exit_app", true },
        // Outside the table.
        CallCase { "plugin:window|set_title", false }, CallCase { "plugin:window|minimize", false },
        CallCase { "plugin:window|unminimize", false }, CallCase { "plugin:window|create", false },
        CallCase { "plugin:webview|create_webview", false }, CallCase { "plugin:webview|set_webview_position", false },
        CallCase { "plugin:app|exit", false }, CallCase { "plugin:app|app_hide", false },
        CallCase { "plugin:core:window|hide", false }, CallCase { "plugin:window|Hide", false },
        CallCase { "plugin:shell|open", false }));

// Only the exact label "main" passes, and a longer label, a different case, an empty label and
// another name are all refused with the same text. A remote page is refused even in main.
TEST(ConfigPermissions, OtherWindowsAndOutsidePagesAreRefused)
{
    for (std::string label : { "main2", "Main", "", "moodle" }) {
        auto result = check_framework_command(label, "plugin:window|hide");
        ASSERT_TRUE(result.is_error()) << label;
        EXPECT_EQ(result.error().text(), "Command plugin:window|hide not allowed by ACL");
    }
    EXPECT_TRUE(check_framework_command("main", "plugin:app|version", PageOrigin::Remote).is_error());
}

// A '*' matches any run of characters, including none, and a '?' matches exactly one. For "*-x-*"
// against "a-x-b-x-c", the first '*' can take "a" and the last "b-x-c". "m?in" needs four
// characters, so the three-character "min" fails.
TEST(ConfigPermissions, GlobPatterns)
{
    EXPECT_TRUE(glob_match("main", "main"));
    EXPECT_FALSE(glob_match("main", "main2"));
    EXPECT_FALSE(glob_match("main", "mai"));
    EXPECT_TRUE(glob_match("ask-*", "ask-claude"));
    EXPECT_TRUE(glob_match("*-x-*", "a-x-b-x-c"));
    EXPECT_TRUE(glob_match("m?in", "main"));
    EXPECT_FALSE(glob_match("m?in", "min"));
    EXPECT_TRUE(glob_match("*", ""));
}

} // namespace
} // namespace tn::config::permissions
