#pragma once

// Copying a rectangle of the screen into a PNG image.

#include "records/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tn::platform {

inline constexpr std::string_view kCaptureOpenFailed = "Couldn't open the screen.";
inline constexpr std::string_view kCaptureCopyFailed = "Couldn't copy the screen region.";
inline constexpr std::string_view kCaptureEncodeFailed = "Couldn't build the capture image.";

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    // The rectangle whose top-left corner lies at (x, y) in screen pixels,
    // `width` by `height` pixels, as the standard Base64 of a PNG file. The
    // caller has already checked the size. Fails with exactly one of the three
    // texts above: the screen cannot be opened, the region cannot be copied,
    // or the image cannot be encoded.
    virtual Result<std::string> capture_png_base64(int x, int y, uint32_t width, uint32_t height) = 0;
};

// The installed implementation (see installed.h), or null where there is no
// screen to capture.
std::shared_ptr<ScreenCapture> screen_capture();

} // namespace tn::platform
