// Child views as WebKitWebViews laid over the main view in a GtkOverlay,
// each placed by the overlay's "get-child-position" from the rectangle we
// keep. Every profile folder has a web context of its own (website data and
// persistent cookies inside it); none carries the command bridge or the
// media scheme, which live on the main view's context alone.

#include "src/platform/installed.h"
#include "src/platform/linux/main_loop.h"
#include "src/platform/linux/webkit_views_impl.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <sys/stat.h>

namespace tn::platform::linux_desktop {

namespace {

constexpr auto kNoAnswer = "the window did not answer";
// Where hidden views lie: further out than any place a view is parked at.
constexpr int kHiddenAt = -20000;

// Non-finite input gives 0. Clamping to ±1e6 before rounding keeps the int cast from overflowing:
// 12.5 rounds to 13 (lround rounds halves away from zero), and 3e9 becomes 1000000.
int to_pixels(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::lround(std::clamp(value, -1e6, 1e6)));
}

// Two 32-bit draws, each printed as eight hex digits after the 11-character prefix, give 27
// characters, which fits the 48-byte buffer. create takes substr(11) to keep only the 16 hex
// digits.
std::string random_table_name()
{
    std::random_device device;
    char name[48];
    std::snprintf(name, sizeof(name), "__tnObjects%08x%08x", device(), device());
    return name;
}

// The overlay asks this for each child's place. A widget with no entry (the main view, or one
// already dropped from m_views) returns FALSE and keeps the overlay's own placement.
gboolean on_child_position(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer data)
{
    auto* views = static_cast<WebKitViews*>(data);
    WebKitViews::View* view = views->find(widget);
    if (!view)
        return FALSE;
    // A hidden view is moved far out on both axes but keeps its size, so showing it again only
    // changes x and y.
    allocation->x = view->hidden ? kHiddenAt : to_pixels(view->rect.x);
    allocation->y = view->hidden ? kHiddenAt : to_pixels(view->rect.y);
    // Width and height never fall below 1 pixel, even for a zero or negative rectangle.
    allocation->width = std::max(1, to_pixels(view->rect.w));
    allocation->height = std::max(1, to_pixels(view->rect.h));
    return TRUE;
}

// Every event updates provisional and committed, but only Started and Finished reach the owner.
// The ErrorPage state hides the engine's error page load: Coming (set by on_load_failed) turns the
// next Started into Loading, unreported, and Loading swallows the following Finished.
void on_load_changed(WebKitWebView* widget, WebKitLoadEvent event, gpointer data)
{
    auto* views = static_cast<WebKitViews*>(data);
    WebKitViews::View* view = views->find(GTK_WIDGET(widget));
    const char* uri = webkit_web_view_get_uri(widget);
    if (view && event == WEBKIT_LOAD_STARTED)
        view->provisional = true;
    if (view && event == WEBKIT_LOAD_COMMITTED) {
        view->provisional = false;
        // A null URI is stored as the empty string.
        view->committed = uri ? uri : "";
    }
    // Committed and redirect events only update the state above; the owner never hears of them.
    if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED)
        return;
    if (!view || !view->on_load)
        return;
    using ErrorPage = WebKitViews::View::ErrorPage;
    // This Started belongs to the error page that follows a reported failure, so it is not passed
    // on.
    if (view->error_page == ErrorPage::Coming && event == WEBKIT_LOAD_STARTED) {
        view->error_page = ErrorPage::Loading;
        return;
    }
    // A Started arriving while the error page is still Loading is a new load: the state is reset
    // and the Started is reported below.
    if (view->error_page == ErrorPage::Loading) {
        view->error_page = ErrorPage::None;
        if (event == WEBKIT_LOAD_FINISHED)
            return;
    }
    view->on_load(event == WEBKIT_LOAD_STARTED ? LoadPhase::Started : LoadPhase::Finished, uri ? uri : "");
}

// A same-document move (history.pushState, a fragment) changes the shown
// address without a load; a load in flight is not the shown document yet.
void on_uri_changed(WebKitWebView* widget, GParamSpec*, gpointer data)
{
    WebKitViews::View* view = static_cast<WebKitViews*>(data)->find(GTK_WIDGET(widget));
    const char* uri = webkit_web_view_get_uri(widget);
    // While a load is provisional, committed keeps the address of the document last committed.
    if (view && !view->provisional)
        view->committed = uri ? uri : "";
}

// A load the page or the user stopped, or one the policy turned away or into
// a download, is no failure to reach the site.
bool is_stopped_load(const GError* error)
{
    // A null error also counts as stopped, so no Failed is reported for it.
    return !error || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)
        || error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR
        || error->domain == WEBKIT_DOWNLOAD_ERROR;
}

// The engine shows its own error page; the owner hears of the failure before
// the load's end, which follows it, and nothing of the error page's own load.
gboolean on_load_failed(WebKitWebView* widget, WebKitLoadEvent, char* failing_uri, GError* error, gpointer data)
{
    WebKitViews::View* view = static_cast<WebKitViews*>(data)->find(GTK_WIDGET(widget));
    if (!view)
        return FALSE;
    // Clearing provisional lets on_uri_changed update committed again and keeps evaluate_if from
    // refusing forever.
    view->provisional = false;
    if (view->on_load && !is_stopped_load(error)) {
        view->error_page = WebKitViews::View::ErrorPage::Coming;
        view->on_load(LoadPhase::Failed, failing_uri ? failing_uri : "");
    }
    // FALSE lets the engine go on and show its own error page.
    return FALSE;
}

gboolean on_decide_policy(
    WebKitWebView* widget, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    // Only navigation actions go to the owner. New-window and response decisions keep the engine's
    // default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitViews::View* view = static_cast<WebKitViews*>(data)->find(GTK_WIDGET(widget));
    if (!view || !view->on_navigation)
        return FALSE;
    WebKitNavigationAction* action
        = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // The request carries the target, whether a user gesture or a redirect caused it, and the
    // address of the document asking.
    NavigationRequest asked { uri ? uri : "", webkit_navigation_action_is_user_gesture(action) != FALSE,
        webkit_navigation_action_is_redirect(action) != FALSE, view->committed };
    if (view->on_navigation(asked))
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    // TRUE because the decision has already been used or ignored here.
    return TRUE;
}

// The view is found again by its content manager: a widget can outlive its
// entry (closing drops the entry first), and a late message then finds none.
void on_script_message(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer data)
{
    WebKitViews::View* view = static_cast<WebKitViews*>(data)->find_by_content(content);
    JSCValue* value = result ? webkit_javascript_result_get_js_value(result) : nullptr;
    // Only string messages are passed on; anything else is dropped silently.
    if (!view || !view->on_page_message || !value || !jsc_value_is_string(value))
        return;
    char* text = jsc_value_to_string(value);
    std::string message(text ? text : "");
    g_free(text);
    // The sender's committed address goes along so the owner can judge where the message came
    // from.
    view->on_page_message(message, view->committed);
}

// The page's `window.chrome.webview.postMessage` hands strings, by a DOM
// event only the top document carries, to a script of an isolated world:
// the message handler exists in that world alone, so no frame's own script
// can reach it directly, and no sub-frame has the event's document.
std::string page_message_scripts(const std::string& handler, const std::string& event, bool isolated)
{
    // The isolated-world half listens on the document in the capture phase for the secret event
    // name and forwards only string details to the handler. A throwing postMessage is swallowed.
    if (isolated)
        return "(function(){var h=window.webkit.messageHandlers." + handler + ";document.addEventListener('" + event
            + "',function(e){try{if(typeof e.detail==='string')h.postMessage(e.detail);}catch(_){}},true);})();";
    // The main-world half does nothing in sub-frames. In the top frame it defines postMessage to
    // dispatch the CustomEvent on the document, which the isolated listener shares.
    return "(function(){if(window.top!==window)return;var d=document,E='" + event
        + "';var post=function(m){if(typeof m!=='string')return;d.dispatchEvent(new CustomEvent(E,{detail:m}));};"
          "window.chrome=window.chrome||{};window.chrome.webview=window.chrome.webview||{};"
          "window.chrome.webview.postMessage=post;})();";
}

void on_popup_ready(WebKitWebView* popup, gpointer)
{
    // The popup's window stays unshown until the engine says the page is ready.
    gtk_widget_show_all(gtk_widget_get_toplevel(GTK_WIDGET(popup)));
}

void on_popup_close(WebKitWebView* popup, gpointer)
{
    // A page closing itself destroys the whole popup window, not only the view.
    gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(popup)));
}

// A page's new window: the view's own rule decides. Allowed, it opens in a
// plain window of its own, as a browser would.
GtkWidget* on_create(WebKitWebView* widget, WebKitNavigationAction* action, gpointer data)
{
    auto* views = static_cast<WebKitViews*>(data);
    WebKitViews::View* view = views->find(GTK_WIDGET(widget));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // A missing view, a missing rule, or a refusal returns nullptr, and the engine then opens
    // nothing.
    if (!view || !view->on_new_window || !view->on_new_window(uri ? uri : ""))
        return nullptr;
    // A related view shares the opener's web context, so the popup uses the same profile.
    GtkWidget* popup = webkit_web_view_new_with_related_view(widget);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 650);
    gtk_container_add(GTK_CONTAINER(window), popup);
    g_signal_connect(popup, "ready-to-show", G_CALLBACK(on_popup_ready), nullptr);
    g_signal_connect(popup, "close", G_CALLBACK(on_popup_close), nullptr);
    return popup;
}

// Test builds: a page presenting exactly the accepted certificate is let in.
gboolean on_tls_errors(
    WebKitWebView* widget, const char* failing_uri, GTlsCertificate* certificate, GTlsCertificateFlags, gpointer data)
{
    GTlsCertificate* accepted = static_cast<GTlsCertificate*>(data);
    // Any other certificate, or none accepted, returns FALSE and leaves the failure as it is.
    if (!accepted || !certificate || !g_tls_certificate_is_same(accepted, certificate))
        return FALSE;
    // An unparsable failing URI gives no host, so the failure also stands.
    GUri* uri = g_uri_parse(failing_uri, G_URI_FLAGS_NONE, nullptr);
    if (!uri)
        return FALSE;
    // The exception is given to the view's context for this host, then the same URI is loaded
    // again.
    webkit_web_context_allow_tls_certificate_for_host(
        webkit_web_view_get_context(widget), certificate, g_uri_get_host(uri));
    g_uri_unref(uri);
    webkit_web_view_load_uri(widget, failing_uri);
    return TRUE;
}

bool make_private_folder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // create_directories reports no error for an existing folder. The 0700 mode is then applied to
    // the last folder only, not to parents it created.
    return !error && ::chmod(folder.c_str(), 0700) == 0;
}

} // namespace

WebKitViews::WebKitViews(const WebKitViewsSetup& setup)
    : m_setup(setup)
    , m_object_table(random_table_name())
{
    // Handlers get the raw pointer; the object must outlive the overlay's signals.
    g_signal_connect(m_setup.overlay, "get-child-position", G_CALLBACK(on_child_position), this);
    // The weak reference marks the overlay finalized. create, hide and page check m_overlay_gone
    // before touching the main window.
    g_object_weak_ref(
        G_OBJECT(m_setup.overlay),
        [](gpointer data, GObject*) { static_cast<WebKitViews*>(data)->m_overlay_gone = true; }, this);
    // A certificate that cannot be read only warns. Views are still made, just without the TLS
    // exception.
    if (!m_setup.accepted_certificate_file.empty()) {
        GError* error = nullptr;
        m_accepted_certificate = g_tls_certificate_new_from_file(m_setup.accepted_certificate_file.c_str(), &error);
        if (!m_accepted_certificate) {
            std::fprintf(stderr, "warning: the test certificate %s could not be read: %s\n",
                m_setup.accepted_certificate_file.c_str(), error ? error->message : "unknown error");
            if (error)
                g_error_free(error);
        }
    }
}

WebKitViews::~WebKitViews()
{
    // Only the contexts and the certificate are released here; the view widgets are left to their
    // containers.
    for (auto& [folder, context] : m_contexts)
        g_object_unref(context);
    if (m_accepted_certificate)
        g_object_unref(m_accepted_certificate);
}

WebKitViews::View* WebKitViews::find(std::string_view label)
{
    auto it = m_views.find(label);
    return it == m_views.end() ? nullptr : &it->second;
}

// A linear scan. It gives nullptr once the entry is gone, even while the widget still lives.
WebKitViews::View* WebKitViews::find_by_content(WebKitUserContentManager* content)
{
    for (auto& [label, view] : m_views)
        if (webkit_web_view_get_user_content_manager(view.widget) == content)
            return &view;
    return nullptr;
}

// A linear scan over all views; the main view has no entry and is never found.
WebKitViews::View* WebKitViews::find(GtkWidget* widget)
{
    for (auto& [label, view] : m_views)
        if (GTK_WIDGET(view.widget) == widget)
            return &view;
    return nullptr;
}

WebKitWebView* WebKitViews::page(std::string_view label)
{
    // The main label maps to the main view unless the overlay has been finalized.
    if (label == kMainPageLabel)
        return m_overlay_gone ? nullptr : m_setup.main_view;
    View* view = find(label);
    return view ? view->widget : nullptr;
}

WebKitWebContext* WebKitViews::context_for(const std::filesystem::path& profile)
{
    // One context per profile path, cached for the object's life. Paths compare as spelled, so two
    // spellings of one folder get two contexts.
    if (auto it = m_contexts.find(profile); it != m_contexts.end())
        return it->second;
    // Website data lives in the profile folder itself and the cache in its "cache" subfolder.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", profile.c_str(), "base-cache-directory", (profile / "cache").c_str(), nullptr);
    // The proxy, when set, applies to every view of this context.
    if (!m_setup.proxy.empty()) {
        WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(m_setup.proxy.c_str(), nullptr);
        webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
        webkit_network_proxy_settings_free(proxy);
    }
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    watch_downloads(context, this);
    // Each configured host gets the accepted certificate up front. on_tls_errors covers other
    // hosts one failed load at a time.
    if (m_accepted_certificate)
        for (const std::string& host : m_setup.accepted_certificate_hosts)
            webkit_web_context_allow_tls_certificate_for_host(context, m_accepted_certificate, host.c_str());
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
        (profile / "cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    // The context keeps its own reference to the data manager.
    g_object_unref(data);
    m_contexts.emplace(profile, context);
    return context;
}

Result<void> WebKitViews::create(const ChildViewSpec& spec)
{
    // The shared pointer keeps the object alive across the hop to the main loop.
    auto self = shared_from_this();
    auto done = on_main([self, spec]() -> Result<void> {
        if (self->m_overlay_gone)
            return Error("main window is missing");
        // Duplicate labels are refused before anything is made.
        if (self->find(spec.label))
            return Error("a webview with the label " + spec.label + " already exists");
        // The folder must exist with its mode set before the context puts data and cookies in it.
        if (!make_private_folder(spec.profile_folder))
            return Error("the profile folder " + spec.profile_folder.string() + " could not be made");
        WebKitWebContext* context = self->context_for(spec.profile_folder);
        auto* widget = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
        WebKitSettings* settings = webkit_web_view_get_settings(widget);
        if (!spec.user_agent.empty())
            webkit_settings_set_user_agent(settings, spec.user_agent.c_str());
        webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        // operator[] creates the entry, and the assignment below fills it.
        View& view = self->m_views[spec.label];
        // m_creations rises on each successful creation. A label closed and made again gets a new
        // number, which creation() reports.
        view = View { spec.label, widget, spec.rect, false, spec.on_new_window, spec.on_load, spec.on_navigation,
            spec.on_page_message, "", false, View::ErrorPage::None, spec.on_download, ++self->m_creations };
        WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(widget);
        auto add_script = [content](const std::string& source, const char* world) {
            WebKitUserScript* script = world
                ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
                : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
            webkit_user_content_manager_add_script(content, script);
            webkit_user_script_unref(script);
        };
        if (spec.on_page_message) {
            // The 16 hex digits are shared by the world, handler and event names, so page script
            // cannot guess them.
            std::string secret = random_table_name().substr(11);
            std::string world = "tn-messages-" + secret;
            std::string handler = "tnPage" + secret;
            webkit_user_content_manager_register_script_message_handler_in_world(
                content, handler.c_str(), world.c_str());
            // The handler gets the raw pointer and finds the view by its content manager on each
            // message.
            g_signal_connect(
                content, ("script-message-received::" + handler).c_str(), G_CALLBACK(on_script_message), self.get());
            // Both scripts are injected into the top frame only, at document start.
            add_script(page_message_scripts(handler, "tn-message-" + secret, true), world.c_str());
            add_script(page_message_scripts(handler, "tn-message-" + secret, false), nullptr);
        }
        if (!spec.init_script.empty())
            add_script(spec.init_script, nullptr);
        g_signal_connect(widget, "load-changed", G_CALLBACK(on_load_changed), self.get());
        g_signal_connect(widget, "notify::uri", G_CALLBACK(on_uri_changed), self.get());
        g_signal_connect(widget, "load-failed", G_CALLBACK(on_load_failed), self.get());
        g_signal_connect(widget, "decide-policy", G_CALLBACK(on_decide_policy), self.get());
        g_signal_connect(widget, "create", G_CALLBACK(on_create), self.get());
        // This handler's data is the certificate itself, not this object.
        if (self->m_accepted_certificate)
            g_signal_connect(
                widget, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), self->m_accepted_certificate);
        // From here the overlay places the widget through on_child_position and view.rect.
        gtk_overlay_add_overlay(self->m_setup.overlay, GTK_WIDGET(widget));
        gtk_widget_show(GTK_WIDGET(widget));
        // The call returns once the load has begun; load results come through on_load.
        webkit_web_view_load_uri(widget, spec.address.c_str());
        return {};
    });
    // An empty answer from on_main becomes the kNoAnswer error.
    return done ? std::move(*done) : Error(kNoAnswer);
}

bool WebKitViews::exists(std::string_view label)
{
    auto self = shared_from_this();
    // No answer from the main loop counts as no such view.
    return on_main([self, label = std::string(label)] { return self->find(label) != nullptr; }).value_or(false);
}

Result<void> WebKitViews::with_view(std::string_view label, std::function<Result<void>(View&)> work)
{
    auto self = shared_from_this();
    // The shared path of the calls below: the label is looked up on the main loop, and a missing
    // label gives the same error text each time.
    auto done = on_main([self, label = std::string(label), work = std::move(work)]() -> Result<void> {
        View* view = self->find(label);
        if (!view)
            return Error(no_such_view_text(label));
        return work(*view);
    });
    return done ? std::move(*done) : Error(kNoAnswer);
}

Result<void> WebKitViews::place(std::string_view label, const ViewRect& rect, Units units)
{
    return with_view(label, [rect, units](View& view) -> Result<void> {
        // Physical units are divided by the integer scale factor: 200x100 physical at scale 2 is
        // stored as 100x50.
        double scale = units == Units::Physical ? gtk_widget_get_scale_factor(GTK_WIDGET(view.widget)) : 1.0;
        view.rect = { rect.x / scale, rect.y / scale, rect.w / scale, rect.h / scale };
        // Queuing a resize makes the overlay ask for positions again.
        gtk_widget_queue_resize(GTK_WIDGET(view.widget));
        return {};
    });
}

Result<void> WebKitViews::move(std::string_view label, double x, double y, Units units)
{
    return with_view(label, [x, y, units](View& view) -> Result<void> {
        double scale = units == Units::Physical ? gtk_widget_get_scale_factor(GTK_WIDGET(view.widget)) : 1.0;
        // Only the origin changes; the size stays.
        view.rect.x = x / scale;
        view.rect.y = y / scale;
        gtk_widget_queue_resize(GTK_WIDGET(view.widget));
        return {};
    });
}

Result<void> WebKitViews::show(std::string_view label)
{
    return with_view(label, [](View& view) -> Result<void> {
        view.hidden = false;
        // Showing restores focusability but does not take the focus.
        gtk_widget_set_can_focus(GTK_WIDGET(view.widget), TRUE);
        gtk_widget_queue_resize(GTK_WIDGET(view.widget));
        return {};
    });
}

Result<void> WebKitViews::hide(std::string_view label)
{
    auto self = shared_from_this();
    return with_view(label, [self](View& view) -> Result<void> {
        GtkWidget* widget = GTK_WIDGET(view.widget);
        view.hidden = true;
        // The user's typing must not go on into a page out of sight.
        GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
        // Focus moves to the main view only if this view holds the window's focus and the overlay
        // still exists.
        if (GTK_IS_WINDOW(toplevel) && gtk_window_get_focus(GTK_WINDOW(toplevel)) == widget && !self->m_overlay_gone)
            gtk_widget_grab_focus(GTK_WIDGET(self->m_setup.main_view));
        gtk_widget_set_can_focus(widget, FALSE);
        gtk_widget_queue_resize(widget);
        return {};
    });
}

Result<void> WebKitViews::focus(std::string_view label)
{
    return with_view(label, [](View& view) -> Result<void> {
        // GTK does not focus a widget that cannot take focus, so this does nothing on a hidden
        // view.
        gtk_widget_grab_focus(GTK_WIDGET(view.widget));
        return {};
    });
}

Result<void> WebKitViews::load(std::string_view label, const std::string& address)
{
    return with_view(label, [address](View& view) -> Result<void> {
        webkit_web_view_load_uri(view.widget, address.c_str());
        return {};
    });
}

Result<void> WebKitViews::set_download_handler(
    std::string_view label, std::function<DownloadChoice(const DownloadOffer&)> handler)
{
    return with_view(label, [handler = std::move(handler)](View& view) -> Result<void> {
        // Replaces any earlier handler for this view.
        view.on_download = handler;
        return {};
    });
}

std::optional<uint64_t> WebKitViews::creation(std::string_view label)
{
    auto self = shared_from_this();
    auto found = on_main([self, label = std::string(label)]() -> std::optional<uint64_t> {
        View* view = self->find(label);
        return view ? std::optional<uint64_t>(view->creation) : std::nullopt;
    });
    // No answer and no view both give nullopt.
    return found ? *found : std::nullopt;
}

Result<void> WebKitViews::reload(std::string_view label)
{
    return with_view(label, [](View& view) -> Result<void> {
        webkit_web_view_reload(view.widget);
        return {};
    });
}

Result<void> WebKitViews::evaluate(std::string_view label, const std::string& script)
{
    return with_view(label, [script](View& view) -> Result<void> {
        // Fire and forget: there is no callback, so the script's result and errors are lost.
        webkit_web_view_evaluate_javascript(
            view.widget, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        return {};
    });
}

Result<bool> WebKitViews::evaluate_if(
    std::string_view label, const std::string& script, std::function<bool(const std::string&)> allowed)
{
    auto self = shared_from_this();
    auto done = on_main([self, label = std::string(label), script, allowed = std::move(allowed)]() -> Result<bool> {
        View* view = self->find(label);
        if (!view)
            return Error(no_such_view_text(label));
        // Returns false without running during a provisional load or when the rule rejects the
        // committed address. An error comes only for a missing view.
        if (view->provisional || !allowed(view->committed))
            return false;
        webkit_web_view_evaluate_javascript(
            view->widget, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        return true;
    });
    return done ? std::move(*done) : Error(kNoAnswer);
}

std::optional<std::string> WebKitViews::committed_address(std::string_view label)
{
    auto self = shared_from_this();
    return on_main([self, label = std::string(label)]() -> std::optional<std::string> {
        View* view = self->find(label);
        if (!view)
            return std::nullopt;
        return view->committed;
    }).value_or(std::nullopt);
}

std::optional<ViewGeometry> WebKitViews::geometry(std::string_view label)
{
    auto self = shared_from_this();
    return on_main([self, label = std::string(label)]() -> std::optional<ViewGeometry> {
        View* view = self->find(label);
        if (!view)
            return std::nullopt;
        // The logical rectangle is scaled back to pixels: x 100.4 at scale 2 gives 201. Negative
        // sizes become 0.
        double scale = gtk_widget_get_scale_factor(GTK_WIDGET(view->widget));
        return ViewGeometry { to_pixels(view->rect.x * scale), to_pixels(view->rect.y * scale),
            static_cast<uint32_t>(std::max(0, to_pixels(view->rect.w * scale))),
            static_cast<uint32_t>(std::max(0, to_pixels(view->rect.h * scale))) };
    }).value_or(std::nullopt);
}

std::optional<double> WebKitViews::scale(std::string_view label)
{
    auto self = shared_from_this();
    return on_main([self, label = std::string(label)]() -> std::optional<double> {
        View* view = self->find(label);
        if (!view)
            return std::nullopt;
        // Only GTK's integer scale factor is reported, never a fractional one.
        return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(view->widget)));
    }).value_or(std::nullopt);
}

Result<void> WebKitViews::close(std::string_view label)
{
    auto self = shared_from_this();
    auto done = on_main([self, label = std::string(label)]() -> Result<void> {
        auto it = self->m_views.find(label);
        if (it == self->m_views.end())
            return Error(no_such_view_text(label));
        GtkWidget* widget = GTK_WIDGET(it->second.widget);
        // The entry is erased before the widget is destroyed, so signals raised during destruction
        // find no view.
        self->m_views.erase(it);
        gtk_widget_destroy(widget);
        return {};
    });
    return done ? std::move(*done) : Error(kNoAnswer);
}

void install_pointer(GtkWidget* main_view);
void install_drag_chips();

void install_webkit_views(const WebKitViewsSetup& setup)
{
    // A drag out of a child view is followed natively: the pointer and the chip.
    install_pointer(GTK_WIDGET(setup.main_view));
    install_drag_chips();
    // One object serves both the child-view and the DevTools interfaces.
    auto views = std::make_shared<WebKitViews>(setup);
    Installed<ChildWebViews>::set(views);
    Installed<DevTools>::set(views);
}

} // namespace tn::platform::linux_desktop
