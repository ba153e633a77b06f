/*
 * Tests native_views_cover, which moves child panes out of the way while something is drawn over
 * them and puts them back when uncovered. Each test creates panes in fake webviews and compares
 * rectangles in logical pixels. A covered pane moves to x = y = -8000, keeping its size and
 * staying visible, and uncovering restores its exact rectangle.
 */
#include "src/chat_model/cover.h"

#include "support/fake_child_webviews.h"

#include <gtest/gtest.h>

namespace tn::chat_model {
namespace {

class Cover : public ::testing::Test {
protected:
    void pane(const std::string& label, platform::ViewRect rect)
    {
        platform::ChildViewSpec spec;
        spec.label = label;
        spec.rect = rect;
        ASSERT_TRUE(m_fake.views->create(spec));
    }
    platform::ViewRect at(const std::string& label) { return m_fake.views->view(label).rect; }
    static void expect_rect(const platform::ViewRect& rect, double x, double y, double w, double h)
    {
        EXPECT_EQ(rect.x, x);
        EXPECT_EQ(rect.y, y);
        EXPECT_EQ(rect.w, w);
        EXPECT_EQ(rect.h, h);
    }

    testing::InstalledFakeViews m_fake;
};

TEST_F(Cover, OnlyOverlappingPanesMoveAndComeBackExactly)
{
    pane("ask-chatgpt", { 600, 80, 500, 700 });
    // The rectangle spans x 20..220, which never reaches the pane's 600..1100, so nothing moves.
    native_views_cover(true, platform::ViewRect { 20, 40, 200, 300 });
    expect_rect(at("ask-chatgpt"), 600, 80, 500, 700);
    native_views_cover(false, std::nullopt);

    // x 550..650 overlaps 600..1100 and y 40..140 overlaps 80..780, so the pane is parked.
    native_views_cover(true, platform::ViewRect { 550, 40, 100, 100 });
    expect_rect(at("ask-chatgpt"), -8000, -8000, 500, 700);
    EXPECT_TRUE(m_fake.views->view("ask-chatgpt").visible);
    native_views_cover(false, std::nullopt);
    expect_rect(at("ask-chatgpt"), 600, 80, 500, 700);

    // Touching the left edge is no overlap.
    native_views_cover(true, platform::ViewRect { 500, 100, 100, 100 });
    expect_rect(at("ask-chatgpt"), 600, 80, 500, 700);
    native_views_cover(false, std::nullopt);
}

TEST_F(Cover, ComparesInLogicalPixelsAtTheWindowsScale)
{
    m_fake.views->scale_factor = 1.5;
    // At scale 1.5 the cover's x 590..610 overlaps the pane's logical 600..1000; in physical
    // pixels the pane would start at 900 and not be touched, so the comparison must be logical.
    pane("ask-claude", { 600, 100, 400, 600 }); // physical 900, 150, 600 x 900
    native_views_cover(true, platform::ViewRect { 590, 200, 20, 50 });
    EXPECT_EQ(at("ask-claude").x, -8000);
    native_views_cover(false, std::nullopt);
    expect_rect(at("ask-claude"), 600, 100, 400, 600);
}

TEST_F(Cover, WithoutARectangleEveryPaneInViewMovesAndCoversNest)
{
    pane("ask-claude", { 600, 80, 500, 700 });
    pane("moodle", { 0, 0, 300, 300 });
    pane("ask-gemini", { -8000, -8000, 1, 1 }); // parked by the hide routine
    pane("ask-calendar", { 10, 10, 9, 100 }); // too narrow to be in view
    // Covers nest: after two covers the first uncover leaves panes parked and only the second
    // restores them.
    native_views_cover(true, std::nullopt);
    // A cover while already covered must not bring back panes the first one moved.
    native_views_cover(true, platform::ViewRect { 0, 0, 10, 10 });
    EXPECT_EQ(at("ask-claude").x, -8000);
    EXPECT_EQ(at("moodle").x, -8000);
    expect_rect(at("ask-calendar"), 10, 10, 9, 100);

    native_views_cover(false, std::nullopt);
    EXPECT_EQ(at("moodle").x, -8000);
    // A pane closed while covered is skipped on uncover instead of failing the rest.
    ASSERT_TRUE(m_fake.views->close("ask-claude")); // gone meanwhile: skipped
    native_views_cover(false, std::nullopt);
    expect_rect(at("moodle"), 0, 0, 300, 300);
    // The pane that was already parked and the too-narrow one were never moved, so they stay as
    // they were.
    expect_rect(at("ask-gemini"), -8000, -8000, 1, 1);

    // A third uncover changes nothing; the next cover starts afresh.
    native_views_cover(false, std::nullopt);
    expect_rect(at("moodle"), 0, 0, 300, 300);
    native_views_cover(true, std::nullopt);
    EXPECT_EQ(at("moodle").x, -8000);
    native_views_cover(false, std::nullopt);
    expect_rect(at("moodle"), 0, 0, 300, 300);
}

} // namespace
} // namespace tn::chat_model
