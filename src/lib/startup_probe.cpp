#include "src/lib/startup_probe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <webkit2/webkit2.h>

namespace tn::lib {

namespace {

// Two animation frames after the load: the first frame has been painted by
// then, in this engine and in any other.
constexpr const char* kAfterFirstPaint
    = "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))); return 1;";

void report_paint(GObject* view, GAsyncResult* result, gpointer)
{
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value)
        g_object_unref(value);
    if (error)
        g_error_free(error);
    auto now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    const char* address = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
    std::printf("first-paint-at-ms %lld %s\n", static_cast<long long>(now.count()), address ? address : "");
    std::fflush(stdout);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    // Every load is reported: the page loaded again after its web process
    // ended paints anew too.
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    webkit_web_view_call_async_javascript_function(
        view, kAfterFirstPaint, -1, nullptr, nullptr, nullptr, nullptr, report_paint, nullptr);
}

} // namespace

void arm_startup_probe(WebKitWebView* view)
{
    const char* probe = std::getenv("TESSARINE_STARTUP_PROBE");
    if (!probe || std::strcmp(probe, "1") != 0)
        return;
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

} // namespace tn::lib
