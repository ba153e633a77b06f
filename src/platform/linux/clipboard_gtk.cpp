// The system clipboard's picture through GTK. The request is made on the main
// loop, where GTK's clipboard lives, and the worker that asked waits briefly.

#include "src/platform/clipboard.h"
#include "src/platform/installed.h"

#include <chrono>
#include <future>
#include <gtk/gtk.h>

namespace tn::platform::linux_desktop {

namespace {

constexpr auto kWaitLimit = std::chrono::milliseconds(250);

struct ImageRequest {
    std::promise<std::optional<std::string>> result;
};

void on_image(GtkClipboard*, GdkPixbuf* pixbuf, gpointer data)
{
    std::unique_ptr<ImageRequest> request(static_cast<ImageRequest*>(data));
    if (!pixbuf) {
        request->result.set_value(std::nullopt);
        return;
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr)) {
        if (error)
            g_error_free(error);
        request->result.set_value(std::nullopt);
        return;
    }
    request->result.set_value(std::string(buffer, size));
    g_free(buffer);
}

class GtkClipboardReader final : public Clipboard {
public:
    std::optional<std::string> read_clipboard_png() override
    {
        auto* request = new ImageRequest();
        auto future = request->result.get_future();
        g_main_context_invoke(
            nullptr,
            [](gpointer data) -> gboolean {
                GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
                gtk_clipboard_request_image(clipboard, on_image, data);
                return G_SOURCE_REMOVE;
            },
            request);
        // A clipboard owner that does not answer in time counts as no picture;
        // the request still finishes (and frees itself) when it answers.
        if (future.wait_for(kWaitLimit) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }
};

} // namespace

std::shared_ptr<Clipboard> make_gtk_clipboard()
{
    return std::make_shared<GtkClipboardReader>();
}

} // namespace tn::platform::linux_desktop
