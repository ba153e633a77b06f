#pragma once

// Capturing a rectangle of the screen as a PNG, for the assistants' and the
// notes' "capture an area" actions.

#include "records/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tn::capture {

inline constexpr std::string_view kCaptureSizeRefused = "Capture area is empty or too large.";
// The longest side we copy; a larger image would not be of use to anyone
// and would cost hundreds of megabytes.
inline constexpr uint32_t kMaxCaptureSide = 8192;

// The region whose top-left corner lies at (x, y) in screen pixels, as the
// Base64 of a PNG file. A side of 0 or of more than 8192 pixels is refused
// before the screen is touched; otherwise the installed screen capture
// answers, and where none is installed the screen cannot be opened.
Result<std::string> capture_screen_region(int32_t x, int32_t y, uint32_t width, uint32_t height);

} // namespace tn::capture
