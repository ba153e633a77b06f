#pragma once

// The application context: everything the desktop host starts the program
// from, made once at start-up from constants and never changed afterwards.
// The permission authority of the main window is built by its own module and
// is not a member here.

#include "config/embedded_frontend.h"
#include "config/semver.h"
#include "config/window_icon.h"
#include "records/json/value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tn::config {

struct LogicalSize {
    double width = 0;
    double height = 0;
};

enum class DragDropHandling { ReportToPage, Off };
enum class ScrollBarStyle { Default };
// How pages reach the backend: directly, with no isolating frame between.
enum class CommunicationPattern { Plain };

// One window the host creates at start-up. Sizes are logical pixels.
struct WindowRecord {
    std::string label;
    bool create_at_start = true;
    std::string page; // path inside the embedded front end
    std::string title;
    LogicalSize size;
    std::optional<LogicalSize> min_size;
    std::optional<LogicalSize> max_size;
    bool centered = false; // false: the desktop picks the position
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true; // the system frame with its title bar
    bool shadow = true;
    bool visible = true;
    bool focus_at_start = true;
    bool focusable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool skip_taskbar = false;
    bool content_protected = false;
    DragDropHandling drag_drop = DragDropHandling::ReportToPage;
    bool zoom_hotkeys = false;
    bool browser_extensions = false;
    bool general_autofill = true;
    bool javascript = true;
    bool private_browsing = false;
    std::string origin; // where the program's own pages are served from
    ScrollBarStyle scroll_bars = ScrollBarStyle::Default;
    // Unset: the webview's and the system's own defaults.
    std::optional<std::string> user_agent;
    std::optional<std::string> proxy_url;
    std::optional<std::string> extra_browser_args;
    std::optional<std::string> data_directory;
    std::optional<std::string> background_color;
    std::optional<std::string> theme;
    std::optional<bool> devtools;
    std::optional<bool> background_throttling;
    std::optional<std::string> parent;
};

struct AssetProtocol {
    bool enabled = false;
    std::vector<std::string> allowed_paths;
};

struct SecuritySettings {
    std::string content_security_policy;
    std::optional<std::string> development_policy; // absent: the same policy in development
    bool freeze_prototype = false;
    // The host may add hash and nonce sources to the policy of each page it serves.
    bool policy_modification_allowed = true;
    AssetProtocol asset_protocol;
    CommunicationPattern pattern = CommunicationPattern::Plain;
    std::vector<std::string> capabilities;
    std::vector<std::pair<std::string, std::string>> extra_headers;
};

struct BuildSettings {
    std::string frontend_dist;
    std::string dev_url;
};

struct BundleSettings {
    std::vector<std::string> icons;
};

struct Configuration {
    std::string product_name;
    std::string main_binary_name;
    std::string version;
    std::string identifier;
    std::optional<std::string> schema;
    std::vector<WindowRecord> windows;
    SecuritySettings security;
    bool tray_icon = false;
    bool global_api_object = false; // no framework object on the page's global object
    BuildSettings build;
    BundleSettings bundle;
    // Plugin name to its settings; the updater's is {"endpoints", "pubkey", "windows"}.
    std::map<std::string, json::Value> plugins;
};

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct AppContext {
    Configuration config;
    EmbeddedFrontend frontend;
    std::optional<WindowIcon> default_window_icon;
    std::optional<WindowIcon> app_icon; // absent
    std::optional<WindowIcon> tray_icon; // absent: the setup code makes the tray icon
    PackageInfo package;
    CommunicationPattern pattern = CommunicationPattern::Plain;
};

// The product's version, also recorded by notes and shown by the command line.
inline constexpr std::string_view kAppVersion = "1.3.28";

// Builds the context from constants; called once, by the start-up code, with
// the embedded front end. Never fails.
AppContext build_app_context(EmbeddedFrontend frontend);

// Pieces of the context, exposed for the host and for tests.
WindowRecord main_window_record();
json::Value updater_settings();

} // namespace tn::config
