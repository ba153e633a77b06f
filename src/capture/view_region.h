#pragma once

// A picture of a rectangle of the main window's own page, through the
// page's DevTools screenshot: only the page, never windows lying over it.

#include "records/json/value.h"
#include "records/result.h"

#include <functional>
#include <string>
#include <string_view>

namespace tn::capture {

inline constexpr std::string_view kViewAreaEmpty = "Capture area is empty.";
inline constexpr std::string_view kWindowNotOpen = "The window isn't open.";
inline constexpr std::string_view kViewCaptureFailed = "Couldn't capture this area.";

// Output pixels per CSS pixel: a non-finite scale counts as 1; kept within
// 0.5..8, and lowered so the longer side stays within 4096 pixels unless
// the floor of 0.5 forbids it.
double effective_view_scale(double width, double height, double scale);

// Sends "Page.captureScreenshot" with its parameters to the main page.
using ScreenshotCall = std::function<Result<json::Value>(const json::Value& params)>;

// The base64 PNG of the rectangle: tried from the page's layers first, then
// from the window's surface. `screenshot` is absent when window "main" is
// not open.
Result<std::string> capture_view_region(
    double x, double y, double width, double height, double scale, const ScreenshotCall& screenshot);

} // namespace tn::capture
