// tn-bare-webview: a plain WebKitGTK window of the same size showing the same
// built front end from a build's ui-dist folder, with nothing of Tessarine
// around it. It is the baseline tools/startup_overhead compares the
// application with.

#include "src/lib/startup_probe.h"

#include <filesystem>
#include <fstream>
#include <gtk/gtk.h>
#include <sstream>
#include <webkit2/webkit2.h>

namespace {

// Folder given on the command line; serve() resolves every request path against it, and main sets
// it before the first load.
std::filesystem::path g_dist;

// The content type depends only on the extension and the comparison is case-sensitive, so ".HTML"
// or an unlisted type such as ".svg" is sent as application/octet-stream.
const char* mime_for(const std::filesystem::path& path)
{
    auto extension = path.extension().string();
    if (extension == ".html")
        return "text/html";
    if (extension == ".js" || extension == ".mjs")
        return "text/javascript";
    if (extension == ".css")
        return "text/css";
    if (extension == ".woff2")
        return "font/woff2";
    return "application/octet-stream";
}

void serve(WebKitURISchemeRequest* request, gpointer)
{
    std::string path = webkit_uri_scheme_request_get_path(request);
    // The bare root, with an empty path or "/", maps to index.html.
    if (path.empty() || path == "/")
        path = "/index.html";
    // substr(1) drops the leading slash; joining an absolute path would make operator/ discard
    // g_dist. For example, "/assets/x.js" becomes g_dist/"assets/x.js".
    std::filesystem::path file = g_dist / path.substr(1);
    std::ifstream in(file, std::ios::binary);
    // A path containing "..", or a file that cannot be opened, finishes with a not-found error and
    // sends no body.
    if (path.find("..") != std::string::npos || !in) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string body = bytes.str();
    // g_memdup2 copies the bytes because body is destroyed when serve returns; the stream frees
    // that copy with g_free.
    GInputStream* stream
        = g_memory_input_stream_new_from_data(g_memdup2(body.data(), body.size()), body.size(), g_free);
    webkit_uri_scheme_request_finish(request, stream, body.size(), mime_for(file));
    g_object_unref(stream);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        g_printerr("usage: tn-bare-webview <ui-dist folder>\n");
        return 2;
    }
    g_dist = argv[1];
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // The scheme is registered as secure and CORS-enabled on the context before the view exists.
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
    webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // Closing the window ends gtk_main, so main returns 0.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // The probe is armed before load_uri so that it is in place before the first load begins.
    tn::lib::arm_startup_probe(view);
    // The host "app" is not read by serve, which uses only the path.
    webkit_web_view_load_uri(view, "bare://app/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
