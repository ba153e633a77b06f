// Downloads of child views. The engine announces each download on the web
// context, which views of one profile share; the view that started it (its
// web view) finds the handler. The decision waits for the response, whose
// type and proposed name it needs.

#include "records/text/ascii.h"
#include "src/platform/linux/webkit_views_impl.h"

namespace tn::platform::linux_desktop {

namespace {

struct Watch {
    std::function<void(DownloadEnd)> on_end;
    bool failed = false;
};

void on_failed(WebKitDownload*, GError*, gpointer data)
{
    auto* watch = static_cast<Watch*>(data);
    if (watch->failed)
        return;
    watch->failed = true;
    if (watch->on_end)
        watch->on_end(DownloadEnd::Failed);
}

// The engine also reports "finished" after a failure.
void on_finished(WebKitDownload*, gpointer data)
{
    auto* watch = static_cast<Watch*>(data);
    if (!watch->failed && watch->on_end)
        watch->on_end(DownloadEnd::Finished);
}

gboolean on_decide_destination(WebKitDownload* download, char* suggested, gpointer data)
{
    auto* views = static_cast<WebKitViews*>(data);
    WebKitWebView* widget = webkit_download_get_web_view(download);
    WebKitViews::View* view = widget ? views->find(GTK_WIDGET(widget)) : nullptr;
    if (!view || !view->on_download)
        return FALSE;
    DownloadOffer offer;
    if (WebKitURIResponse* response = webkit_download_get_response(download)) {
        const char* mime = webkit_uri_response_get_mime_type(response);
        offer.mime = text::ascii_lower(mime ? mime : "");
        const char* uri = webkit_uri_response_get_uri(response);
        offer.address = uri ? uri : "";
    }
    offer.suggested_name = suggested ? suggested : "";
    DownloadChoice choice = view->on_download(offer);
    switch (choice.kind) {
    case DownloadChoice::Kind::Leave:
        return FALSE;
    case DownloadChoice::Kind::Cancel:
        webkit_download_cancel(download);
        return TRUE;
    case DownloadChoice::Kind::Save:
        break;
    }
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, choice.destination.c_str());
    auto* watch = new Watch { std::move(choice.on_end) };
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), watch);
    g_signal_connect_data(
        download, "finished", G_CALLBACK(on_finished), watch,
        [](gpointer data, GClosure*) { delete static_cast<Watch*>(data); }, GConnectFlags(0));
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data)
{
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
}

} // namespace

void watch_downloads(WebKitWebContext* context, WebKitViews* views)
{
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), views);
}

} // namespace tn::platform::linux_desktop
