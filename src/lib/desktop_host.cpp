/*
 * Runs the main GTK window around one WebKit view and connects it to the rest of the backend.
 * build_window serves the app and media schemes from the view's context and routes script messages
 * through the bridge handler to framework commands or to the dispatcher. It also lays child views
 * over the page. HostCallbacks holds the C callbacks, which reach the host through their user
 * data. Closing is a handshake: a numbered close request is emitted to the page, so that stale
 * retries and deadlines drop out, and if no listener takes it up, the host waits for the runtime
 * to go idle and quits. m_ending marks that an exit is under way and stops later close, reload and
 * session steps.
 */
#include "src/lib/desktop_host.h"

#include "config/asset_server.h"
#include "config/chat_sites.h"
#include "config/origins.h"
#include "records/json/writer.h"
#include "src/commands/bridge_message.h"
#include "src/lib/desktop_host_parts.h"
#include "src/lib/file_drops.h"
#include "src/lib/main_thread.h"
#include "src/lib/startup_probe.h"
#include "src/lib/tray_actions.h"
#include "src/media/media_protocol.h"
#include "src/platform/linux/webkit_views.h"
#include "src/platform/user_folders.h"
#include "src/runtime/runtime.h"
#include "src/state/folders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libsoup/soup.h>
#include <thread>

namespace tn::lib {

namespace {

// This text has to match the detail of the signal connected in build_window ("...::tessarine"), or
// no message arrives.
constexpr const char* kBridgeHandler = "tessarine";

std::string page_address(std::string_view page)
{
    // The page address is the app origin and the page joined with one slash.
    return std::string(config::kAppOrigin) + "/" + std::string(page);
}

// The page's event hub answers how many listeners heard the event.
std::string emit_script(std::string_view event, const std::string& compact_json)
{
    // The payload goes in as a JSON string, not as an object, so the page's emit receives text;
    // without a hub the script yields 0, which reads as nobody listening.
    return "window.__TESSARINE__?window.__TESSARINE__.emit(" + json::write_compact(json::Value(event)) + ","
        + json::write_compact(json::Value(compact_json)) + "):0";
}

// A close request on its way to the page, for the answer and the deadlines;
// `since` is when it was made (monotonic microseconds).
struct CloseCall {
    // Not owned; timers and evaluation callbacks dereference it later, so the host has to outlive
    // every pending call.
    DesktopHost* host;
    // The number taken from m_close_requests; a call whose number is no longer the latest is
    // dropped.
    uint64_t request;
    gint64 since;
};

// A page still loading (or loading again after its web process ended) has
// not subscribed yet: the request is offered again while it may wait.
constexpr guint kCloseRetryMs = 250;
// How often the deadline looks again at a page that ran the script but has no listener yet.
constexpr guint kCloseCheckMs = 1000;

gint64 since_ms(gint64 since)
{
    // g_get_monotonic_time counts microseconds; dividing by 1000 gives the elapsed milliseconds.
    return (g_get_monotonic_time() - since) / 1000;
}

enum class OwnOriginOnly { No, Yes };

void finish_with_bytes(WebKitURISchemeRequest* request, int status, const std::string& body, const std::string& mime,
    const std::vector<std::pair<std::string, std::string>>& headers, OwnOriginOnly own_origin = OwnOriginOnly::Yes)
{
    // g_bytes_new copies the body, so the caller's string may go once this returns; the stream
    // holds its own reference, which is why the bytes are released at once.
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), body.size()));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers)
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    // Files of the own scheme may be fetched by the own origin only.
    if (own_origin == OwnOriginOnly::Yes)
        soup_message_headers_append(
            soup_headers, "Access-Control-Allow-Origin", std::string(config::kAppOrigin).c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Media by key: the store's answer is made on the blocking pool (it reads
// files) and handed back to the main thread, where the request lives.
void serve_media(WebKitURISchemeRequest* request, gpointer)
{
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* range = headers ? soup_message_headers_get_one(headers, "Range") : nullptr;
    // A missing address or method falls back to "" and "GET".
    media::MediaRequest media_request = media::media_request_from(uri ? uri : "", method ? method : "GET", range);
    // The request is finished later on the main thread, so it is kept alive by a reference that
    // each of the two paths below drops once.
    g_object_ref(request);
    runtime::Runtime::process().spawn(
        [request, media_request] {
            auto answer = media::media_request_task(media_request);
            run_on_main_thread([request, answer = std::move(answer)] {
                if (answer) {
                    // The content type comes from the answer's own headers, matched
                    // case-insensitively; without one, the body is served as octet-stream.
                    std::string mime = "application/octet-stream";
                    for (const auto& [name, value] : answer->headers) {
                        if (g_ascii_strcasecmp(name.c_str(), "content-type") == 0)
                            mime = value;
                    }
                    // No own-origin header is added; media answers carry only the headers the
                    // store produced.
                    finish_with_bytes(request, answer->status, answer->body, mime, answer->headers, OwnOriginOnly::No);
                } else {
                    GError* error
                        = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the media answer is not valid HTTP");
                    webkit_uri_scheme_request_finish_error(request, error);
                    g_error_free(error);
                }
                g_object_unref(request);
            });
        },
        [request](std::string) {
            run_on_main_thread([request] {
                GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the media request failed");
                webkit_uri_scheme_request_finish_error(request, error);
                g_error_free(error);
                g_object_unref(request);
            });
        });
}

} // namespace

// The C callbacks of GTK and WebKit, with access to the host.
struct HostCallbacks {
    static void serve_app_scheme(WebKitURISchemeRequest* request, gpointer data)
    {
        auto* host = static_cast<DesktopHost*>(data);
        const char* path = webkit_uri_scheme_request_get_path(request);
        // A missing path is served as the root.
        auto served = config::serve_frontend_asset(host->m_context, path ? path : "/");
        if (!served) {
            // The error text goes out as plain text with status 404, still limited to the own
            // origin.
            finish_with_bytes(request, 404, served.error().text(), "text/plain", {});
            return;
        }
        finish_with_bytes(request, 200, served->body, served->mime_type, served->headers);
    }

    static gboolean on_bridge_message(
        WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data)
    {
        auto* host = static_cast<DesktopHost*>(data);
        // The sender is judged from the address the view shows when the message arrives.
        const char* uri = host->m_widgets->view ? webkit_web_view_get_uri(host->m_widgets->view) : nullptr;
        commands::Sender sender = commands::classify_sender(true, uri ? uri : "");

        JSCContext* js_context = jsc_value_get_context(value);
        // The JS context and the reply are referenced here and released in the main-thread closure
        // after the answer is returned, whatever thread answers and however late.
        g_object_ref(js_context);
        webkit_script_message_reply_ref(reply);
        auto send = [reply, js_context](const commands::Answer& answer) {
            // Example: an ok answer with json 42 returns the string {"ok":42}; a failed one
            // returns {"err":...} around its json.
            std::string text = std::string(answer.ok ? "{\"ok\":" : "{\"err\":") + answer.json + "}";
            run_on_main_thread([reply, js_context, text] {
                GObjectPtr<JSCValue> result(jsc_value_new_string(js_context, text.c_str()));
                webkit_script_message_reply_return_value(reply, result.get());
                webkit_script_message_reply_unref(reply);
                g_object_unref(js_context);
            });
        };
        auto responder = std::make_shared<commands::Responder>(std::move(send));

        GCharPtr json_text(jsc_value_to_json(value, 0));
        auto message = commands::parse_bridge_message(json_text ? json_text.get() : "");
        // A message that does not parse is answered with an error at once.
        if (!message) {
            responder->respond(commands::Answer::error(message.error().text()));
            return TRUE;
        }
        // Names starting with "plugin:" go to the host itself, with an empty object when the body
        // is not JSON.
        if (message->name.starts_with("plugin:")) {
            const json::Value* body = std::get_if<json::Value>(&message->body);
            host->handle_framework_command(
                message->name, body ? *body : json::Value(json::Object()), sender, std::move(responder));
            return TRUE;
        }
        // Until the dispatcher is set, other commands are refused instead of queued.
        if (!host->m_dispatcher) {
            responder->respond(commands::Answer::error("Tessarine is still starting."));
            return TRUE;
        }
        host->m_dispatcher->handle(commands::Request { std::move(message->name), std::move(message->body),
            std::move(sender), std::move(responder), std::move(message->headers) });
        // TRUE marks the message as handled; its reply comes later through the responder.
        return TRUE;
    }

    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data)
    {
        // Automation sessions drive the existing main view instead of opening a new one.
        return static_cast<DesktopHost*>(data)->m_widgets->view;
    }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
    {
        auto* host = static_cast<DesktopHost*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, host->m_context.config.product_name.c_str());
        const config::SemVer& version = host->m_context.package.version;
        webkit_application_info_set_version(info, version.major, version.minor, version.patch);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), host);
    }

    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
    {
        const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED   ? "crashed"
            : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                                                                 : "was ended";
        // page_ended decides whether the page is loaded again.
        static_cast<DesktopHost*>(data)->page_ended(why);
    }

    static void on_close_delivered(GObject* view, GAsyncResult* result, gpointer data)
    {
        auto* call = static_cast<CloseCall*>(data);
        DesktopHost* host = call->host;
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        // Any value means the script ran and the page heard the request; only a positive listener
        // count means the page took the close up.
        bool taken = value && jsc_value_is_number(value) && jsc_value_to_int32(value) > 0;
        if (value) {
            // The counters only grow, so an answer to an older request never lowers them.
            host->m_close_heard = std::max(host->m_close_heard, call->request);
            g_object_unref(value);
        }
        if (error)
            g_error_free(error);
        // A retry happens only while nothing is ending, no answer has taken this or a later
        // request, this is still the latest request, and the next try still falls inside
        // kCloseListenTime. Example: if the listen time were 5000 ms, a try at 4800 ms would not
        // be repeated, since 4800 + 250 is not below 5000.
        if (taken) {
            host->m_close_taken = std::max(host->m_close_taken, call->request);
        } else if (!host->m_ending && host->m_close_taken < call->request && call->request == host->m_close_requests
            && since_ms(call->since) + kCloseRetryMs < kCloseListenTime.count()) {
            // The timer gets its own copy, freed through free_close_call; the original is deleted
            // below.
            g_timeout_add_full(G_PRIORITY_DEFAULT, kCloseRetryMs, resend_close, new CloseCall(*call), free_close_call);
        }
        delete call;
    }

    static gboolean resend_close(gpointer data)
    {
        auto* call = static_cast<CloseCall*>(data);
        // send_close checks m_ending and the view again before it sends.
        call->host->send_close(call->request, call->since);
        return G_SOURCE_REMOVE;
    }

    // The page has to run something within the answer time; one that runs
    // but is still starting gets until the listen time to subscribe.
    static gboolean on_close_deadline(gpointer data)
    {
        auto* call = static_cast<CloseCall*>(data);
        DesktopHost* host = call->host;
        // There is nothing to do once this or a later request was taken, a newer request replaced
        // this one, or the program is ending.
        if (host->m_close_taken >= call->request || call->request != host->m_close_requests || host->m_ending)
            return G_SOURCE_REMOVE;
        // A page that ran the script is taken as still starting and is checked again every second
        // until the listen time is up.
        if (host->m_close_heard >= call->request && since_ms(call->since) < kCloseListenTime.count()) {
            g_timeout_add_full(
                G_PRIORITY_DEFAULT, kCloseCheckMs, on_close_deadline, new CloseCall(*call), free_close_call);
            return G_SOURCE_REMOVE;
        }
        // Otherwise the page never ran the script, or never subscribed in time.
        host->close_not_taken_up();
        return G_SOURCE_REMOVE;
    }

    static void free_close_call(gpointer data) { delete static_cast<CloseCall*>(data); }

    // A page with nobody listening (still starting, or its web process
    // ended) cannot save anything: the program ends without waiting for it.
    static void on_session_end_delivered(GObject* view, GAsyncResult* result, gpointer data)
    {
        auto* host = static_cast<DesktopHost*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        bool taken = value && jsc_value_is_number(value) && jsc_value_to_int32(value) > 0;
        if (value)
            g_object_unref(value);
        if (error)
            g_error_free(error);
        // With a listener, the page is left to end the program itself; on_session_deadline covers
        // a page that does not.
        if (!taken)
            host->end_once_written(kSessionFlushTime);
    }

    static gboolean on_session_deadline(gpointer data)
    {
        auto* host = static_cast<DesktopHost*>(data);
        // end_once_written is called whether or not an exit has begun; the warning is printed only
        // when none has.
        if (!host->m_ending)
            std::fputs("warning: the page did not end the program in time at the end of the session\n", stderr);
        host->end_once_written(kSessionFlushTime);
        return G_SOURCE_REMOVE;
    }

    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data)
    {
        static_cast<DesktopHost*>(data)->close_requested();
        return TRUE; // the window stays alive
    }

    // The page (window.close()) or an automation session closing the view.
    // A test driver ending its session ends the program; anything else is a
    // close request like the title bar's.
    static void on_view_close(WebKitWebView*, gpointer data)
    {
        auto* host = static_cast<DesktopHost*>(data);
        if (host->m_automation == Automation::Allowed)
            host->request_exit(0);
        else
            host->close_requested();
    }

    static gboolean on_configure(GtkWidget* window, GdkEventConfigure*, gpointer data)
    {
        auto* host = static_cast<DesktopHost*>(data);
        // Both events are sent on every configure event, with the position and size as GTK reports
        // them.
        int x = 0, y = 0, width = 0, height = 0;
        gtk_window_get_position(GTK_WINDOW(window), &x, &y);
        gtk_window_get_size(GTK_WINDOW(window), &width, &height);
        json::Object moved;
        moved.set("x", json::Value(x));
        moved.set("y", json::Value(y));
        host->emit("window-moved", json::Value(std::move(moved)), platform::EventTarget::MainWindow);
        json::Object resized;
        resized.set("width", json::Value(width));
        resized.set("height", json::Value(height));
        host->emit("window-resized", json::Value(std::move(resized)), platform::EventTarget::MainWindow);
        // FALSE lets GTK's own handling of the event go on.
        return FALSE;
    }
};

DesktopHost::DesktopHost(const config::AppContext& context, Automation automation)
    : m_context(context)
    , m_automation(automation)
    , m_widgets(std::make_unique<Widgets>())
{
}

DesktopHost::~DesktopHost()
{
    // The tray is released before the window is destroyed.
    m_widgets->tray.reset();
    if (m_widgets->window)
        gtk_widget_destroy(m_widgets->window);
}

Result<std::unique_ptr<DesktopHost>> DesktopHost::create(const config::AppContext& context, Automation automation)
{
    // Built with new and then given its window; if build_window fails, its error is returned and
    // the unique_ptr frees the host.
    std::unique_ptr<DesktopHost> host(new DesktopHost(context, automation));
    TRY(host->build_window());
    return host;
}

Result<void> DesktopHost::build_window()
{
    const config::WindowRecord* record = nullptr;
    // If several records are labelled "main", the last one is used.
    for (const config::WindowRecord& window : m_context.config.windows) {
        if (window.label == "main")
            record = &window;
    }
    if (!record)
        return Error("the configuration has no window \"main\"");

    // The main webview keeps its website data (the front end's own storage)
    // across runs, in the user's local data folder.
    std::filesystem::path data_root = platform::local_data_dir() / "Tessarine" / "webview" / "main";
    GObjectPtr<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new("base-data-directory",
        (data_root / "data").c_str(), "base-cache-directory", (data_root / "cache").c_str(), nullptr));
    m_widgets->context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    WebKitWebContext* context = m_widgets->context.get();

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Both schemes count as secure and CORS-enabled, so the page can fetch from them as it would
    // from https.
    for (std::string_view scheme : { config::kAppScheme, config::kMediaScheme }) {
        std::string name(scheme);
        webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
    }
    webkit_web_context_register_uri_scheme(
        context, std::string(config::kAppScheme).c_str(), HostCallbacks::serve_app_scheme, this, nullptr);
    // The media scheme lives on the main view's context only: outside pages in
    // child webviews get contexts of their own and never reach it.
    webkit_web_context_register_uri_scheme(
        context, std::string(config::kMediaScheme).c_str(), serve_media, this, nullptr);

    // Automation is switched on only when allowed; the view below is then marked as controlled by
    // automation.
    if (m_automation == Automation::Allowed) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(HostCallbacks::on_automation_started), this);
    }

    m_widgets->content_manager.reset(webkit_user_content_manager_new());
    // Registered under kBridgeHandler in the default script world (a null world name).
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            m_widgets->content_manager.get(), kBridgeHandler, nullptr))
        return Error("the command bridge could not be registered");
    // The detail after "::" has to equal kBridgeHandler, or messages never reach
    // on_bridge_message.
    g_signal_connect(m_widgets->content_manager.get(), "script-message-with-reply-received::tessarine",
        G_CALLBACK(HostCallbacks::on_bridge_message), this);

    m_widgets->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
        m_widgets->content_manager.get(), "is-controlled-by-automation",
        m_automation == Automation::Allowed ? TRUE : FALSE, nullptr));
    g_signal_connect(m_widgets->view, "close", G_CALLBACK(HostCallbacks::on_view_close), this);
    g_signal_connect(
        m_widgets->view, "web-process-terminated", G_CALLBACK(HostCallbacks::on_web_process_terminated), this);
    connect_file_drops(m_widgets->view, *this);
    WebKitSettings* settings = webkit_web_view_get_settings(m_widgets->view);
    // JavaScript follows the main record; developer tools stay off.
    webkit_settings_set_enable_javascript(settings, record->javascript);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // The page's zoom stays at 1: the canvas zooms by itself.
    webkit_settings_set_zoom_text_only(settings, FALSE);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    m_widgets->window = window;
    gtk_window_set_title(GTK_WINDOW(window), record->title.c_str());
    gtk_window_set_default_size(
        GTK_WINDOW(window), static_cast<int>(record->size.width), static_cast<int>(record->size.height));
    if (record->min_size) {
        GdkGeometry geometry {};
        geometry.min_width = static_cast<int>(record->min_size->width);
        geometry.min_height = static_cast<int>(record->min_size->height);
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(GTK_WINDOW(window), record->resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), record->decorations);
    gtk_window_set_wmclass(GTK_WINDOW(window), "tessarine", m_context.config.product_name.c_str());
    // Closing from the title bar goes through close_requested, which hides the window instead of
    // destroying it.
    g_signal_connect(window, "delete-event", G_CALLBACK(HostCallbacks::on_delete_event), this);
    g_signal_connect(window, "configure-event", G_CALLBACK(HostCallbacks::on_configure), this);
    // Child views (chat panes, the Moodle pane) lie over the page in an overlay.
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(m_widgets->view));
    gtk_container_add(GTK_CONTAINER(window), overlay);
    const config::ChatSites& sites = config::chat_sites();
    // Child views share the overlay with the main view, use the state cache folder and the
    // child-view proxy and certificate file, and are given the listed chat and sign-in hosts.
    platform::linux_desktop::install_webkit_views({ GTK_OVERLAY(overlay), m_widgets->view, state::cache_dir(""),
        config::child_view_network().proxy, config::child_view_network().accepted_certificate_file,
        { sites.chatgpt_host, sites.chatgpt_old_host, sites.claude_host, sites.gemini_host, sites.calendar_host,
            sites.google_sign_in_host, sites.google_account_host } });

    if (m_context.default_window_icon) {
        GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
        const auto& png = m_context.default_window_icon->png;
        GError* raw_error = nullptr;
        // The icon is read from PNG bytes in memory; both write and close have to succeed before
        // the pixbuf is taken.
        if (gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(), &raw_error)
            && gdk_pixbuf_loader_close(loader.get(), &raw_error)) {
            if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()))
                gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
        } else {
            // GErrorPtr takes over raw_error and frees it.
            GErrorPtr error(raw_error);
            // A window without its icon still works; say so and go on.
            std::fprintf(
                stderr, "warning: the window icon could not be set: %s\n", error ? error->message : "unknown error");
        }
    }
    return {};
}

Result<void> DesktopHost::create_tray(const std::filesystem::path& icon_file, bool visible)
{
    // Menu clicks come back as item ids to on_tray_menu.
    auto tray = TrayIcon::create(icon_file, [this](const std::string& id) { on_tray_menu(id); });
    if (!tray)
        return tray.release_error();
    m_widgets->tray = tray.release_value();
    m_widgets->tray->set_visible(visible);
    return {};
}

void DesktopHost::on_tray_menu(const std::string& id)
{
    // The action depends on whether a live window still exists.
    switch (tray_menu_action(id, m_widgets->window && !m_widgets->window_gone)) {
    case TrayAction::ShowWindow:
        show_main_window();
        break;
    case TrayAction::CloseWindow:
        close_requested();
        break;
    case TrayAction::Exit:
        request_exit(0);
        break;
    case TrayAction::Nothing:
        break;
    }
}

void DesktopHost::close_requested()
{
    // The window is hidden first, even when no close request can be sent.
    if (m_widgets->window)
        gtk_widget_hide(m_widgets->window);
    if (!m_widgets->view || m_ending)
        return;
    // Each request gets a new number, so the retries and deadlines of older requests see that they
    // are superseded.
    uint64_t request = ++m_close_requests;
    gint64 since = g_get_monotonic_time();
    send_close(request, since);
    // The deadline gets its own CloseCall, freed by free_close_call when the timer source is
    // removed.
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(kCloseAnswerTime.count()),
        HostCallbacks::on_close_deadline, new CloseCall { this, request, since }, HostCallbacks::free_close_call);
}

void DesktopHost::send_close(uint64_t request, int64_t since)
{
    if (!m_widgets->view || m_ending)
        return;
    std::string script = emit_script("window-close-requested", json::write_compact(json::Value()));
    // on_close_delivered deletes this CloseCall when the evaluation finishes.
    webkit_web_view_evaluate_javascript(m_widgets->view, script.c_str(), -1, nullptr, nullptr, nullptr,
        HostCallbacks::on_close_delivered, new CloseCall { this, request, since });
}

void DesktopHost::close_not_taken_up()
{
    if (m_ending)
        return;
    std::fputs("warning: the page did not take up the close request; Tessarine ends once the work in progress "
               "is written\n",
        stderr);
    // kFlushTime limits how long the runtime is waited for.
    end_once_written(kFlushTime);
}

void DesktopHost::end_once_written(std::chrono::milliseconds limit)
{
    if (m_ending)
        return;
    // Set before the wait, so repeated calls, close retries and deadlines stop at once.
    m_ending = true;
    // Saves, recovery files and state files being written run on the
    // runtime and answer through the main loop, so the wait runs elsewhere.
    std::thread([this, limit] {
        // If the limit passes with work still running, wait_idle returns false; the program ends
        // anyway.
        if (!runtime::Runtime::process().wait_idle(limit))
            std::fputs("warning: work still running when Tessarine ended\n", stderr);
        request_exit(0);
    }).detach();
}

void DesktopHost::session_ending()
{
    // Runs once; later session-end signals and an exit already under way are ignored.
    if (m_session_ending || m_ending)
        return;
    m_session_ending = true;
    // Without a view nothing can save, so only the runtime is waited for.
    if (!m_widgets->view) {
        end_once_written(kSessionFlushTime);
        return;
    }
    std::string script = emit_script("session-ending", json::write_compact(json::Value()));
    webkit_web_view_evaluate_javascript(
        m_widgets->view, script.c_str(), -1, nullptr, nullptr, nullptr, HostCallbacks::on_session_end_delivered, this);
    // The deadline is armed whether or not the page answers; on_session_deadline then ends the
    // program.
    g_timeout_add(static_cast<guint>(kSessionAnswerTime.count()), HostCallbacks::on_session_deadline, this);
}

std::string DesktopHost::page_uri() const
{
    // Uses the page of the first window record.
    return page_address(m_context.config.windows.front().page);
}

void DesktopHost::page_ended(const char* why)
{
    if (m_ending || !m_widgets->view)
        return;
    // m_reloads limits how often the page is reloaded; past its budget, the page stays down.
    if (!m_reloads.allow(ReloadBudget::Clock::now())) {
        std::fprintf(stderr, "warning: the page's web process %s again; the page is not loaded again\n", why);
        return;
    }
    std::fprintf(stderr, "warning: the page's web process %s; loading the page again\n", why);
    // The page keeps the place it shows in its address's fragment: loaded
    // again with it, the page opens where the user was.
    std::string page = page_uri();
    const char* shown = webkit_web_view_get_uri(m_widgets->view);
    // Example: if the view shows the page followed by "#x", it is reloaded with "#x"; any other
    // address, or none, loads the bare page.
    std::string again = shown && std::string_view(shown).starts_with(page + "#") ? std::string(shown) : page;
    webkit_web_view_load_uri(m_widgets->view, again.c_str());
}

int DesktopHost::run()
{
    arm_startup_probe(m_widgets->view);
    webkit_web_view_load_uri(m_widgets->view, page_uri().c_str());
    gtk_widget_show_all(m_widgets->window);
    // Blocks until request_exit quits the main loop, then returns the code it stored.
    gtk_main();
    return m_exit_code.load();
}

void DesktopHost::emit(std::string_view event, const json::Value& payload, platform::EventTarget target)
{
    emit_json(event, json::write_compact(payload), target);
}

void DesktopHost::emit_json(std::string_view event, const std::string& compact_json, platform::EventTarget)
{
    // Both targets mean the main view: it is the only one with the bridge.
    std::string script = emit_script(event, compact_json);
    // WebKit is driven from the main thread only, so the script is built here and run there; its
    // result is not read.
    run_on_main_thread([this, script] {
        if (m_widgets->view)
            webkit_web_view_evaluate_javascript(
                m_widgets->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
}

void DesktopHost::show_main_window()
{
    // Raised a moment later from its own thread, so that the caller (a menu,
    // a second start) has finished with the focus first.
    std::thread([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        run_on_main_thread([this] {
            // The window may have gone during the delay, so this is checked on the main thread.
            if (!m_widgets->window || m_widgets->window_gone)
                return;
            gtk_window_deiconify(GTK_WINDOW(m_widgets->window));
            gtk_widget_show(m_widgets->window);
            gtk_window_present_with_time(GTK_WINDOW(m_widgets->window), GDK_CURRENT_TIME);
        });
    }).detach();
}

void DesktopHost::set_tray_visible(bool visible)
{
    run_on_main_thread([this, visible] {
        if (m_widgets->tray)
            m_widgets->tray->set_visible(visible);
    });
}

void DesktopHost::request_exit(int code)
{
    // The code is stored before the quit is queued, so run() reads it after gtk_main returns.
    m_exit_code.store(code);
    run_on_main_thread([this] {
        // m_ending is set on the main thread, where the close and session callbacks read it.
        m_ending = true;
        gtk_main_quit();
    });
}

std::string DesktopHost::version() const
{
    return m_context.config.version;
}

} // namespace tn::lib
