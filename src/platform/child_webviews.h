#pragma once

// Web views of outside sites laid over the main window's page (the Moodle
// pane, the chat panes, the hidden quick views, the Google sign-in page).
// Each is known by its label. Views of one profile folder share cookies and
// storage; no view made here can call the program's commands or read its
// media, and no outside page ever learns the program's own pages exist.
//
// Positions are relative to the main window's client area. Logical units are
// the CSS pixels of the main page; physical units are device pixels
// (logical times the window's scale factor). Every call may come from any
// thread; the implementation runs the work on the toolkit's thread and waits.

#include "records/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tn::platform {

enum class Units { Logical, Physical };

struct ViewRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

// A view's place in physical pixels, as `geometry` reads it.
struct ViewGeometry {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t w = 0;
    uint32_t h = 0;
};

// Failed: the page could not be loaded (the site was not reached, the
// connection broke); Finished still follows it.
enum class LoadPhase { Started, Failed, Finished };

// A navigation of the view's page about to start (a link, a script, a
// server's redirect), as `on_navigation` sees it.
struct NavigationRequest {
    std::string address;
    bool user_gesture = false;
    bool redirect = false;
    // The address the view showed when the navigation was asked for.
    std::string committed_address;
};

// A download a page of the view starts, as the engine offers it once it
// knows the response.
struct DownloadOffer {
    std::string mime; // ASCII lower-cased; "" when unknown
    std::string suggested_name; // the engine's proposed file name; "" when none
    std::string address;
};

enum class DownloadEnd { Finished, Failed };

// What the view's download handler decides. Leave: the engine saves it its
// own way (the user's download folder). Cancel: it stops at once. Save: it
// is written to `destination` (a file there is overwritten) and `on_end`
// is called once on the toolkit's thread when it has finished or failed.
struct DownloadChoice {
    enum class Kind { Leave, Cancel, Save };
    Kind kind = Kind::Leave;
    std::filesystem::path destination;
    std::function<void(DownloadEnd end)> on_end;
};

struct ChildViewSpec {
    std::string label;
    // The first page.
    std::string address;
    // The profile's website data and cookies; created mode 0700 when missing.
    std::filesystem::path profile_folder;
    // Empty: the engine's own.
    std::string user_agent;
    ViewRect rect; // logical
    // A page asks for a new window (a pop-up, a link with a target). Runs on
    // the toolkit's thread; true lets the page open it in a window of its
    // own, false refuses it. Unset: refused.
    std::function<bool(const std::string& address)> on_new_window;
    // A page of the view starts, fails or finishes loading. Runs on the toolkit's thread.
    std::function<void(LoadPhase phase, const std::string& address)> on_load;
    // Decides each navigation of the view's frames before it starts; true
    // lets it go on. Runs on the toolkit's thread. Unset: every one goes on.
    // The engine does not tell a frame's navigation from the page's.
    std::function<bool(const NavigationRequest& request)> on_navigation;
    // Runs in the top frame of every document before the page's own scripts.
    std::string init_script;
    // When set, `window.chrome.webview.postMessage(text)` in the top frame
    // hands the text to this view alone, with the view's committed address at
    // receipt; values that are not strings are dropped. Sub-frames have no
    // such function. Runs on the toolkit's thread.
    std::function<void(const std::string& text, const std::string& committed_address)> on_page_message;
    // Decides each download a page of this view starts. Runs on the
    // toolkit's thread. Unset: every download is left to the engine.
    std::function<DownloadChoice(const DownloadOffer& offer)> on_download;
};

class ChildWebViews {
public:
    virtual ~ChildWebViews() = default;

    // Makes the view, shown at spec.rect. Fails with "main window is missing"
    // when the main window is gone, and with a text holding "already exists"
    // when the label is taken.
    virtual Result<void> create(const ChildViewSpec& spec) = 0;
    virtual bool exists(std::string_view label) = 0;

    // Position and size at once.
    virtual Result<void> place(std::string_view label, const ViewRect& rect, Units units) = 0;
    // Position only; the size stays.
    virtual Result<void> move(std::string_view label, double x, double y, Units units) = 0;
    // A hidden view is out of sight and cannot take the keyboard focus; its
    // page still runs and still takes the automation's input.
    virtual Result<void> show(std::string_view label) = 0;
    virtual Result<void> hide(std::string_view label) = 0;
    // Gives the view the keyboard focus.
    virtual Result<void> focus(std::string_view label) = 0;

    virtual Result<void> load(std::string_view label, const std::string& address) = 0;
    virtual Result<void> reload(std::string_view label) = 0;
    // Runs a script in the page and does not wait for it.
    virtual Result<void> evaluate(std::string_view label, const std::string& script) = 0;

    // Runs a script only while the view's committed address passes `allowed`,
    // tested on the toolkit's thread right before; answers whether it ran.
    virtual Result<bool> evaluate_if(std::string_view label, const std::string& script,
        std::function<bool(const std::string& committed_address)> allowed)
        = 0;

    // The address of the document the view shows now (never one still
    // loading), or nothing when there is no such view.
    virtual std::optional<std::string> committed_address(std::string_view label) = 0;
    // Physical position and size, or nothing when they cannot be read.
    virtual std::optional<ViewGeometry> geometry(std::string_view label) = 0;
    // The scale factor of the view's window, or nothing when it cannot be read.
    virtual std::optional<double> scale(std::string_view label) = 0;

    // Replaces the view's download handler (see ChildViewSpec::on_download);
    // downloads already decided keep the handler that took them. Fails with
    // `no_such_view_text` when there is no such view.
    virtual Result<void> set_download_handler(
        std::string_view label, std::function<DownloadChoice(const DownloadOffer& offer)> handler)
        = 0;
    // A number that tells this creation of the labelled view from every
    // other one in the process (a view closed and made again gets a new
    // one), or nothing when there is no such view.
    virtual std::optional<uint64_t> creation(std::string_view label) = 0;

    // Destroys the view; the label is free again at once.
    virtual Result<void> close(std::string_view label) = 0;
};

// The text of a request to a label no view carries.
std::string no_such_view_text(std::string_view label);

// The installed implementation (see installed.h), or null when the program
// has no window (command-line tools, most tests).
std::shared_ptr<ChildWebViews> child_webviews();

} // namespace tn::platform
