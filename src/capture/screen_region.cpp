/*
 * Checks the requested size against kMaxCaptureSide first, then asks the installed platform screen
 * capture for the region as Base64 PNG, so an empty or oversized rectangle never reaches the
 * screen.
 */
#include "src/capture/screen_region.h"

#include "src/platform/screen_capture.h"

namespace tn::capture {

Result<std::string> capture_screen_region(int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0 || width > kMaxCaptureSide || height > kMaxCaptureSide)
        return Error(std::string(kCaptureSizeRefused));
    auto screen = platform::screen_capture();
    if (!screen)
        return Error(std::string(platform::kCaptureOpenFailed));
    return screen->capture_png_base64(x, y, width, height);
}

} // namespace tn::capture
