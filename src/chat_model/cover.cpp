/*
 * Moves listed native child web views far off screen while something has to be seen over them, and
 * puts them back afterwards. Calls nest: only the first "on" parks panes and only the matching
 * last "off" restores them. A depth counter and the list of moved panes sit in one mutex-guarded
 * state. When a rectangle is given, only panes overlapping it in logical units are parked.
 */
#include "src/chat_model/cover.h"

#include <mutex>
#include <string>
#include <vector>

namespace tn::chat_model {

namespace {

constexpr const char* kCoveredPanes[]
    = { "ask-claude", "ask-gemini", "ask-chatgpt", "ask-calendar", "ask-notebook", "moodle" };
// A logical position far enough left that a pane placed there is out of view.
constexpr double kParked = -8000;

struct Moved {
    std::string label;
    platform::ViewGeometry geometry; // physical, as before the move
};

struct CoverState {
    std::mutex mutex;
    unsigned depth = 0;
    std::vector<Moved> moved;
};

CoverState& cover_state()
{
    static CoverState state;
    return state;
}

// Strict comparisons: panes that only touch the rectangle stay.
bool overlaps(const platform::ViewGeometry& pane, double scale, const platform::ViewRect& rect)
{
    double x = pane.x / scale;
    double y = pane.y / scale;
    double right = (static_cast<double>(pane.x) + pane.w) / scale;
    double bottom = (static_cast<double>(pane.y) + pane.h) / scale;
    return x < rect.x + rect.w && rect.x < right && y < rect.y + rect.h && rect.y < bottom;
}

void cover(platform::ChildWebViews& views, const std::optional<platform::ViewRect>& rect, CoverState& state)
{
    // Starts a fresh list so each restore covers only the panes this cover moved.
    state.moved.clear();
    for (const char* label : kCoveredPanes) {
        if (!views.exists(label))
            continue;
        auto geometry = views.geometry(label);
        if (!geometry)
            continue;
        // Narrow panes and those already parked or hidden far to the left
        // are not in view.
        if (geometry->w < 10 || geometry->x < -1000)
            continue;
        double scale = views.scale(label).value_or(1.0);
        // A zero, negative or NaN scale falls back to 1 so the division in overlaps stays
        // meaningful.
        if (!(scale > 0))
            scale = 1.0;
        if (rect && !overlaps(*geometry, scale, *rect))
            continue;
        // Recorded before the move, so the restore uses the geometry the pane had before parking.
        state.moved.push_back({ label, *geometry });
        (void)views.move(label, kParked, kParked, platform::Units::Logical);
    }
}

} // namespace

void native_views_cover(bool on, const std::optional<platform::ViewRect>& rect)
{
    CoverState& state = cover_state();
    std::scoped_lock lock(state.mutex);
    auto views = platform::child_webviews();
    if (on) {
        // depth counts every "on", even one made when no views are available, so each "on" needs
        // its own "off"; only the first one parks.
        if (state.depth++ > 0 || !views)
            return;
        cover(*views, rect, state);
        return;
    }
    // An "off" with no "on" before it also reaches here and restores nothing.
    if (state.depth > 1) {
        --state.depth;
        return;
    }
    state.depth = 0;
    // The list is taken out and cleared under the lock, so a later "off" finds nothing to restore.
    std::vector<Moved> moved = std::move(state.moved);
    state.moved.clear();
    if (!views)
        return;
    for (const Moved& pane : moved) {
        // Panes closed while parked are skipped.
        if (!views->exists(pane.label))
            continue;
        const platform::ViewGeometry& g = pane.geometry;
        (void)views->place(pane.label,
            { static_cast<double>(g.x), static_cast<double>(g.y), static_cast<double>(g.w), static_cast<double>(g.h) },
            platform::Units::Physical);
    }
}

} // namespace tn::chat_model
