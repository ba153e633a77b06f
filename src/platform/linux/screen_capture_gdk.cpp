// Screen capture from the X server's root window through GDK.

#include "records/text/base64.h"
#include "src/platform/installed.h"
#include "src/platform/screen_capture.h"

#include <algorithm>
#include <gdk/gdkx.h>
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
        // The whole picture starts opaque black; what lies off the screen stays so.
        GdkPixbuf* pixels
            = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width), static_cast<int>(height));
        if (!pixels)
            return Error(std::string(kCaptureCopyFailed));
        gdk_pixbuf_fill(pixels, 0x000000FF);
        int64_t left = std::max<int64_t>(x, 0);
        int64_t top = std::max<int64_t>(y, 0);
        int64_t right = std::min<int64_t>(int64_t(x) + width, gdk_window_get_width(root));
        int64_t bottom = std::min<int64_t>(int64_t(y) + height, gdk_window_get_height(root));
        if (right > left && bottom > top) {
            // A rectangle the server will not copy raises an X error; it must
            // fail this capture, not reach Xlib's default handler, which exits.
            GdkDisplay* display = gdk_window_get_display(root);
            bool x11 = GDK_IS_X11_DISPLAY(display);
            if (x11)
                gdk_x11_display_error_trap_push(display);
            GdkPixbuf* copied = gdk_pixbuf_get_from_window(root, static_cast<int>(left), static_cast<int>(top),
                static_cast<int>(right - left), static_cast<int>(bottom - top));
            bool failed = x11 && gdk_x11_display_error_trap_pop(display) != 0;
            if (!copied || failed) {
                if (copied)
                    g_object_unref(copied);
                g_object_unref(pixels);
                return Error(std::string(kCaptureCopyFailed));
            }
            gdk_pixbuf_copy_area(copied, 0, 0, static_cast<int>(right - left), static_cast<int>(bottom - top), pixels,
                static_cast<int>(left - x), static_cast<int>(top - y));
            g_object_unref(copied);
        }
        // The screen has no alpha of its own: every pixel is opaque.
        guchar* data = gdk_pixbuf_get_pixels(pixels);
        int stride = gdk_pixbuf_get_rowstride(pixels);
        for (uint32_t row = 0; row < height; ++row)
            for (uint32_t column = 0; column < width; ++column)
                data[size_t(row) * stride + column * 4 + 3] = 255;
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
