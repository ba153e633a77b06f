#pragma once

// The classes behind install_webkit_views, shared by its source files. All
// their state lives on the toolkit's thread.

#include "src/platform/child_webviews.h"
#include "src/platform/devtools.h"
#include "src/platform/linux/webkit_views.h"

#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <string>
#include <webkit2/webkit2.h>

namespace tn::platform::linux_desktop {

class WebKitViews final : public ChildWebViews, public DevTools, public std::enable_shared_from_this<WebKitViews> {
public:
    explicit WebKitViews(const WebKitViewsSetup& setup);
    ~WebKitViews() override;

    Result<void> create(const ChildViewSpec& spec) override;
    bool exists(std::string_view label) override;
    Result<void> place(std::string_view label, const ViewRect& rect, Units units) override;
    Result<void> move(std::string_view label, double x, double y, Units units) override;
    Result<void> show(std::string_view label) override;
    Result<void> hide(std::string_view label) override;
    Result<void> focus(std::string_view label) override;
    Result<void> load(std::string_view label, const std::string& address) override;
    Result<void> reload(std::string_view label) override;
    Result<void> evaluate(std::string_view label, const std::string& script) override;
    Result<bool> evaluate_if(
        std::string_view label, const std::string& script, std::function<bool(const std::string&)> allowed) override;
    std::optional<std::string> committed_address(std::string_view label) override;
    std::optional<ViewGeometry> geometry(std::string_view label) override;
    std::optional<double> scale(std::string_view label) override;
    Result<void> set_download_handler(
        std::string_view label, std::function<DownloadChoice(const DownloadOffer&)> handler) override;
    std::optional<uint64_t> creation(std::string_view label) override;
    Result<void> close(std::string_view label) override;

    void call(std::string_view label, std::string method, std::string params_json, Done done) override;

    struct View {
        std::string label;
        WebKitWebView* widget = nullptr; // owned by the overlay
        ViewRect rect; // logical
        // Hidden views stay mapped, far out of the window, so that the
        // automation can still reach their pages; they cannot take the focus.
        bool hidden = false;
        std::function<bool(const std::string&)> on_new_window;
        std::function<void(LoadPhase, const std::string&)> on_load;
        std::function<bool(const NavigationRequest&)> on_navigation;
        std::function<void(const std::string&, const std::string&)> on_page_message;
        // The document shown now; a load in flight does not change it until committed.
        std::string committed;
        bool provisional = false;
        // After a reported failure the engine loads its own error page; that
        // load is no page of the site and is kept from `on_load`.
        enum class ErrorPage { None, Coming, Loading };
        ErrorPage error_page = ErrorPage::None;
        std::function<DownloadChoice(const DownloadOffer&)> on_download;
        uint64_t creation = 0;
    };

    // Main thread only.
    View* find(std::string_view label);
    View* find(GtkWidget* widget);
    View* find_by_content(WebKitUserContentManager* content);
    WebKitWebView* page(std::string_view label); // a child view or "main"
    const WebKitViewsSetup& setup() const { return m_setup; }
    // The page-side table of remote objects; its name is new in every run.
    const std::string& object_table() const { return m_object_table; }

private:
    WebKitWebContext* context_for(const std::filesystem::path& profile);
    Result<void> with_view(std::string_view label, std::function<Result<void>(View&)> work);

    WebKitViewsSetup m_setup;
    std::map<std::string, View, std::less<>> m_views;
    std::map<std::filesystem::path, WebKitWebContext*> m_contexts; // one per profile, kept for the process
    GTlsCertificate* m_accepted_certificate = nullptr;
    std::string m_object_table;
    bool m_overlay_gone = false;
    uint64_t m_creations = 0;
};

} // namespace tn::platform::linux_desktop

namespace tn::platform::linux_desktop {

// Hands the context's downloads to the handlers of the views that start them.
void watch_downloads(WebKitWebContext* context, WebKitViews* views);

// "Input.dispatchMouseEvent" and "Input.dispatchKeyEvent" as GDK events the
// page sees as trusted input. The view's focus is left as it was.
Result<void> dispatch_mouse_event(WebKitWebView* view, const json::Value& params);
Result<void> dispatch_key_event(WebKitWebView* view, const json::Value& params);

} // namespace tn::platform::linux_desktop
