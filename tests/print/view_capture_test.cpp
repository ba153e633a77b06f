// A rectangle of the main window's page: the scale rules and the two tries.

#include "records/json/writer.h"
#include "src/capture/view_region.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tn::capture {
namespace {

// Arguments are width, height and the requested scale: requests are held between 0.5 and 8, a NaN
// becomes 1, a large area pulls the scale down (3000 by 1000 at 2 gives about 1.3653), and even a
// very wide area never goes below the 0.5 floor.
TEST(ViewCapture, ScaleIsKeptWithinItsLimits)
{
    EXPECT_EQ(effective_view_scale(100, 100, 10), 8);
    EXPECT_EQ(effective_view_scale(100, 100, 0.1), 0.5);
    EXPECT_EQ(effective_view_scale(100, 100, NAN), 1);
    EXPECT_NEAR(effective_view_scale(3000, 1000, 2), 1.3653, 1e-4);
    EXPECT_EQ(effective_view_scale(20000, 100, 1), 0.5);
}

// The page refuses the first screenshot, then returns base64 text with blanks and a line break
// around it.
TEST(ViewCapture, EmptyAreasClosedWindowsAndTheSurfaceRetry)
{
    std::vector<std::string> sent;
    int refusals = 1;
    ScreenshotCall page = [&](const json::Value& params) -> Result<json::Value> {
        sent.push_back(json::write_compact(params));
        // Post-decrement: the first call sees 1 and is refused; every later call sees 0 or less.
        if (refusals-- > 0)
            return Error("The chat page couldn't take that step.");
        return json::Value(json::Object::from_members({ { "data", json::Value(" iVBO\nRw0= ") } }));
    };
    EXPECT_EQ(capture_view_region(0, 0, 0.5, 10, 1, page).error().text(), "Capture area is empty.");
    EXPECT_EQ(capture_view_region(0, INFINITY, 10, 10, 1, page).error().text(), "Capture area is empty.");
    EXPECT_EQ(capture_view_region(0, 0, 1, 1, 1, {}).error().text(), "The window isn't open.");
    // Empty areas and a missing window are rejected before the page is ever called.
    EXPECT_TRUE(sent.empty());

    auto picture = capture_view_region(5, 6, 200, 100, 2, page);
    ASSERT_TRUE(picture) << picture.error().text();
    // The surrounding blanks and the inner line break are removed from the returned data.
    EXPECT_EQ(*picture, "iVBORw0=");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0],
        R"({"captureBeyondViewport":false,"clip":{"height":100.0,"scale":2.0,"width":200.0,"x":5.0,"y":6.0},)"
        R"("format":"png","fromSurface":false})");
    // After the refusal, the second try asks again with fromSurface set to true.
    EXPECT_NE(sent[1].find(R"("fromSurface":true)"), std::string::npos);

    ScreenshotCall no_data = [](const json::Value&) -> Result<json::Value> { return json::Value(nullptr); };
    // A reply without a data field ends in a plain failure.
    EXPECT_EQ(capture_view_region(0, 0, 10, 10, 1, no_data).error().text(), "Couldn't capture this area.");
}

} // namespace
} // namespace tn::capture
