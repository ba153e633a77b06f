// Screen capture from the X server's root window through GDK.

#include "records/text/base64.h"
#include "src/platform/installed.h"
#include "src/platform/screen_capture.h"

#include <gtk/gtk.h>

namespace tn::platform::linux_desktop {

namespace {

class GdkScreenCapture final : public ScreenCapture {
public:
    Result<std::string> capture_png_base64(int x, int y, uint32_t width, uint32_t height) override
    {
        GdkWindow* root = gdk_get_default_root_window();
        if (!root)
            return Error(std::string(kCaptureOpenFailed));
        GdkPixbuf* pixels = gdk_pixbuf_get_from_window(root, x, y, static_cast<int>(width), static_cast<int>(height));
        if (!pixels)
            return Error(std::string(kCaptureCopyFailed));
        gchar* buffer = nullptr;
        gsize size = 0;
        GError* error = nullptr;
        gboolean saved = gdk_pixbuf_save_to_buffer(pixels, &buffer, &size, "png", &error, nullptr);
        g_object_unref(pixels);
        if (!saved) {
            if (error)
                g_error_free(error);
            return Error(std::string(kCaptureEncodeFailed));
        }
        std::string encoded = text::base64_encode(std::string_view(buffer, size));
        g_free(buffer);
        return encoded;
    }
};

} // namespace

std::shared_ptr<ScreenCapture> make_gdk_screen_capture()
{
    return std::make_shared<GdkScreenCapture>();
}

} // namespace tn::platform::linux_desktop
