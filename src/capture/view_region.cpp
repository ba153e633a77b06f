/*
 * Captures a rectangle of the main page as Base64 PNG by building Page.captureScreenshot
 * parameters and passing them to a call the caller supplies. The output scale is first limited by
 * effective_view_scale. The page is then asked without surface capture, and if that fails, with
 * it. The reply's data string is returned with its white space removed.
 */
#include "src/capture/view_region.h"

#include <algorithm>
#include <cmath>

namespace tn::capture {

namespace {

json::Value request(double x, double y, double width, double height, double scale, bool from_surface)
{
    json::Value clip(json::Object::from_members({ { "x", json::Value(x) }, { "y", json::Value(y) },
        { "width", json::Value(width) }, { "height", json::Value(height) }, { "scale", json::Value(scale) } }));
    return json::Value(
        json::Object::from_members({ { "format", json::Value("png") }, { "fromSurface", json::Value(from_surface) },
            { "captureBeyondViewport", json::Value(false) }, { "clip", std::move(clip) } }));
}

} // namespace

double effective_view_scale(double width, double height, double scale)
{
    // A width of 3000 at scale 2 gives 6000 > 4096, so the scale becomes 4096 / 3000 ≈ 1.37. At
    // width 10000 the quotient 0.41 is raised to the floor of 0.5.
    double effective = std::isfinite(scale) ? std::clamp(scale, 0.5, 8.0) : 1.0;
    double longest = std::max(width, height);
    if (longest * effective > 4096)
        effective = std::clamp(4096 / longest, 0.5, 8.0);
    return effective;
}

Result<std::string> capture_view_region(
    double x, double y, double width, double height, double scale, const ScreenshotCall& screenshot)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) || width < 1
        || height < 1)
        return Error(std::string(kViewAreaEmpty));
    double effective = effective_view_scale(width, height, scale);
    if (!screenshot)
        return Error(std::string(kWindowNotOpen));
    auto reply = screenshot(request(x, y, width, height, effective, false));
    // The first attempt's error is dropped; only the surface attempt's error is returned.
    if (!reply)
        reply = TRY(screenshot(request(x, y, width, height, effective, true)));
    const json::Value* data = reply->is_object() ? reply->find("data") : nullptr;
    if (!data || !data->is_string())
        return Error(std::string(kViewCaptureFailed));
    // White space is stripped so the Base64 text can be used as it stands; a reply made only of
    // white space counts as a failure.
    std::string text;
    for (char c : data->as_string())
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != '\v')
            text.push_back(c);
    if (text.empty())
        return Error(std::string(kViewCaptureFailed));
    return text;
}

} // namespace tn::capture
