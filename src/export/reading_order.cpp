/*
 * Works out a reading order for canvas objects and the words that place each item. `find_sketches`
 * collects ink strokes and keys them by colour. `for_each_near_pair` proposes candidate pairs from
 * a spatial grid, `near_enough` applies the 24 px gap rule, and `UnionFind` merges the pairs, so
 * that each group of two or more becomes a sketch. `reading_order` replaces sketch members with a
 * single item per sketch, sorts the items by top then left, bands them into rows by vertical
 * overlap and sorts each row by x. `relation_phrase` and `enclosed_references` compare a rectangle
 * with the `PlacedBox` list the caller builds up as it writes items.
 */
#include "src/export/reading_order.h"

#include "records/text/named_colours.h"
#include "src/export/export_text.h"
#include "src/export/text_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace tn::exporting {

namespace {

// Disjoint sets over indices 0..n-1. `join` always makes the smaller root the parent, so each
// group's root is its lowest index.
struct UnionFind {
    std::vector<size_t> parent;
    explicit UnionFind(size_t n)
        : parent(n)
    {
        std::iota(parent.begin(), parent.end(), 0);
    }
    size_t find(size_t i)
    {
        while (parent[i] != i) {
            // Path halving: each visited node is pointed at its grandparent, which shortens later
            // finds.
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }
    void join(size_t a, size_t b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    }
};

double overlap(double a, double aw, double b, double bw)
{
    // Positive results are overlap lengths and negative ones are gaps: spans 0–10 and 15–20 give
    // -5, a gap of 5.
    return std::min(a + aw, b + bw) - std::max(a, b);
}

bool near_enough(const Rect& a, const Rect& b)
{
    // Overlapping on both axes always counts as near. Overlapping on one axis counts when the gap
    // on the other is at most 24. Otherwise the corner distance decides: gaps of 20 and 20 give
    // about 28.3, which is not near.
    double ox = overlap(a.x, a.w, b.x, b.w);
    double oy = overlap(a.y, a.h, b.y, b.h);
    if (ox > 0 && oy > 0)
        return true;
    if (ox > 0)
        return -oy <= 24;
    if (oy > 0)
        return -ox <= 24;
    return std::sqrt(ox * ox + oy * oy) <= 24;
}

// Every pair i < j of rectangles that could lie within 24 px of each other,
// each at most once: rectangles are filed in a grid by their box grown by a
// margin, so only neighbours meet. Rectangles the grid cannot hold (not
// finite, negative or huge sizes, or spanning many cells) meet every other.
template<typename Visit>
void for_each_near_pair(const std::vector<Rect>& rects, const Visit& visit)
{
    // Grid cell side in canvas px.
    constexpr double kCell = 256;
    constexpr double kMargin = 25; // more than the 24 px rule, for rounding
    constexpr double kLargest = 1e12;
    constexpr int64_t kMostCells = 64;
    struct Span {
        int64_t x0, y0, x1, y1;
    };
    // Gives the inclusive range of cells covered by the box grown by margin on every side. Because
    // both boxes grow by 25, two rectangles within 24 px always share a cell.
    auto span_of = [&](const Rect& r, double margin) -> std::optional<Span> {
        double values[] = { r.x, r.y, r.w, r.h };
        for (double v : values)
            if (!std::isfinite(v) || std::abs(v) > kLargest)
                return std::nullopt;
        if (r.w < 0 || r.h < 0)
            return std::nullopt;
        Span span { static_cast<int64_t>(std::floor((r.x - margin) / kCell)),
            static_cast<int64_t>(std::floor((r.y - margin) / kCell)),
            static_cast<int64_t>(std::floor((r.x + r.w + margin) / kCell)),
            static_cast<int64_t>(std::floor((r.y + r.h + margin) / kCell)) };
        // For example, x = 0 and w = 100 spans cells -1 to 0. A rectangle covering more than 64
        // cells is treated as loose instead.
        if ((span.x1 - span.x0 + 1) * (span.y1 - span.y0 + 1) > kMostCells)
            return std::nullopt;
        return span;
    };
    // Folds both cell coordinates into a single map key. The grid only narrows the candidates; the
    // caller still checks each pair.
    auto cell_key = [](int64_t x, int64_t y) { return (static_cast<uint64_t>(x) << 32) ^ static_cast<uint32_t>(y); };

    std::unordered_map<uint64_t, std::vector<size_t>> grid;
    std::vector<size_t> loose; // compared with everything
    // Stamped with the current j, so a rectangle found in several of j's cells is met only once,
    // without clearing the array between rectangles.
    std::vector<size_t> seen(rects.size(), SIZE_MAX);
    for (size_t j = 0; j < rects.size(); ++j) {
        std::optional<Span> span = span_of(rects[j], kMargin);
        // A loose rectangle is paired with every earlier one. Later rectangles meet it through
        // `loose`, and it is never filed in the grid, so no pair repeats.
        if (!span) {
            for (size_t i = 0; i < j; ++i)
                visit(i, j);
            loose.push_back(j);
            continue;
        }
        std::vector<size_t> met;
        for (size_t i : loose)
            met.push_back(i);
        for (int64_t x = span->x0; x <= span->x1; ++x)
            for (int64_t y = span->y0; y <= span->y1; ++y)
                if (auto it = grid.find(cell_key(x, y)); it != grid.end())
                    for (size_t i : it->second)
                        if (seen[i] != j) {
                            seen[i] = j;
                            met.push_back(i);
                        }
        // Sorting gives each j its visits in ascending i, whatever order the hash map holds them
        // in.
        std::sort(met.begin(), met.end());
        for (size_t i : met)
            visit(i, j);
        // j is filed only after its own visits, so every pair has i < j and no rectangle meets
        // itself.
        for (int64_t x = span->x0; x <= span->x1; ++x)
            for (int64_t y = span->y0; y <= span->y1; ++y)
                grid[cell_key(x, y)].push_back(j);
    }
}

double finite_or_zero(double v)
{
    // Keeps NaN out of the sort keys, since NaN comparisons would break the sort's strict
    // ordering.
    return std::isfinite(v) ? v : 0;
}

// One direction's nearest box so far: which box, on which side and how far.
// The phrase is made once, for the box that is kept.
struct Candidate {
    const PlacedBox* box = nullptr;
    bool after = false; // below, or right of
    bool overlaps = false;
    double distance = 0;
};

void keep_nearer(Candidate& kept, const Candidate& next)
{
    // A candidate that shares the other axis (overlaps) beats one that does not; among candidates
    // of the same kind the nearer wins, and ties keep the earlier one. For example, a kept
    // non-overlapping box at 10 is replaced by an overlapping one at 200.
    bool replace = !kept.box;
    if (kept.box) {
        if (next.overlaps)
            replace = !kept.overlaps || kept.distance > next.distance;
        else
            replace = !kept.overlaps && kept.distance > next.distance;
    }
    if (replace)
        kept = next;
}

std::string phrase(
    const Candidate& kept, const char* after, const char* far_after, const char* before, const char* far_before)
{
    // Gaps of 300 px or more use the far wording. kept.box must be set.
    bool far = kept.distance >= 300;
    const char* word = kept.after ? (far ? far_after : after) : (far ? far_before : before);
    return std::string(word) + " " + box_reference(*kept.box);
}

} // namespace

std::vector<Sketch> find_sketches(const std::vector<note::CanvasObject>& objects)
{
    struct StrokeInfo {
        size_t index;
        Rect rect;
        std::string key;
        const note::Stroke* stroke;
    };
    // Only strokes inside drawing objects take part; every other object stays a plain item.
    std::vector<StrokeInfo> strokes;
    for (size_t i = 0; i < objects.size(); ++i) {
        const auto* drawing = std::get_if<note::DrawingObject>(&objects[i]);
        if (!drawing)
            continue;
        const auto* stroke = std::get_if<note::Stroke>(&drawing->item);
        if (!stroke)
            continue;
        // When the colour parses, the key is its re-formatted hex value, so differently written
        // strings for the same colour share a key. An unparsable colour keys on its raw text.
        std::optional<uint32_t> rgb = parse_hex_colour(stroke->color);
        strokes.push_back({ i, canvas_object_bounds(objects[i]), rgb ? text::rgb_hex(*rgb) : stroke->color, stroke });
    }
    UnionFind groups(strokes.size());
    std::vector<Rect> rects;
    rects.reserve(strokes.size());
    for (const StrokeInfo& stroke : strokes)
        rects.push_back(stroke.rect);
    // A pair joins only with an identical key and a gap within 24 px.
    for_each_near_pair(rects, [&](size_t i, size_t j) {
        if (strokes[i].key == strokes[j].key && near_enough(strokes[i].rect, strokes[j].rect))
            groups.join(i, j);
    });
    std::vector<Sketch> sketches;
    std::vector<std::optional<size_t>> sketch_of_root(strokes.size());
    std::vector<size_t> sizes(strokes.size(), 0);
    // Counts each group's size at its root.
    for (size_t i = 0; i < strokes.size(); ++i)
        ++sizes[groups.find(i)];
    for (size_t i = 0; i < strokes.size(); ++i) {
        size_t root = groups.find(i);
        // A lone stroke is not a sketch and stays an ordinary object.
        if (sizes[root] < 2)
            continue;
        const Rect& r = strokes[i].rect;
        // The sketch is created at its first member in document order, taking that stroke's id and
        // unmodified colour, and its rectangle starts from that stroke.
        if (!sketch_of_root[root]) {
            sketch_of_root[root] = sketches.size();
            Sketch sketch;
            sketch.id = object_id(objects[strokes[i].index]);
            sketch.color = strokes[i].stroke->color;
            sketch.rect = r;
            sketches.push_back(std::move(sketch));
        }
        Sketch& sketch = sketches[*sketch_of_root[root]];
        // An empty member list means this is the first member, whose rectangle is already set;
        // later members widen the union.
        if (!sketch.members.empty()) {
            double right = std::max(sketch.rect.x + sketch.rect.w, r.x + r.w);
            double bottom = std::max(sketch.rect.y + sketch.rect.h, r.y + r.h);
            sketch.rect.x = std::min(sketch.rect.x, r.x);
            sketch.rect.y = std::min(sketch.rect.y, r.y);
            sketch.rect.w = right - sketch.rect.x;
            sketch.rect.h = bottom - sketch.rect.y;
        }
        sketch.members.push_back(strokes[i].index);
        ++sketch.count;
    }
    for (Sketch& sketch : sketches) {
        // Widths or heights below 1, and NaN, become 1.
        if (!(sketch.rect.w >= 1))
            sketch.rect.w = 1;
        if (!(sketch.rect.h >= 1))
            sketch.rect.h = 1;
    }
    return sketches;
}

Rect item_rect(const note::CanvasObject& object)
{
    // A text object uses its laid-out height rather than its stored bounds.
    if (const auto* text = std::get_if<note::TextObject>(&object))
        return { text->x, text->y, text->width, text_object_height(*text) };
    return canvas_object_bounds(object);
}

ReadingOrder reading_order(const std::vector<note::CanvasObject>& objects)
{
    ReadingOrder order;
    order.sketches = find_sketches(objects);
    std::vector<bool> in_sketch(objects.size(), false);
    // Sketches are pushed before objects, so when a sketch and an object share a top-left corner
    // the stable sort keeps the sketch first.
    for (size_t s = 0; s < order.sketches.size(); ++s) {
        for (size_t member : order.sketches[s].members)
            in_sketch[member] = true;
        order.items.push_back({ ReadingItem::Kind::Sketch, s, order.sketches[s].rect });
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!in_sketch[i])
            order.items.push_back({ ReadingItem::Kind::Object, i, item_rect(objects[i]) });
    }

    struct Keyed {
        ReadingItem item;
        double x, y, h;
    };
    std::vector<Keyed> keyed;
    for (const ReadingItem& item : order.items) {
        // A negative or NaN height counts as 0.
        double h = item.rect.h;
        keyed.push_back(
            { item, finite_or_zero(item.rect.x), finite_or_zero(item.rect.y), std::isfinite(h) && h >= 0 ? h : 0 });
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.y != b.y)
            return a.y < b.y;
        return a.x < b.x;
    });

    std::vector<std::vector<Keyed>> rows;
    double top = 0, bottom = 0;
    for (const Keyed& k : keyed) {
        bool joins = false;
        if (!rows.empty()) {
            // An item joins the current row when its vertical overlap with the row's band is at
            // least half of the smaller of the two heights. For a band of 0–40, an item at y = 25
            // with h = 40 overlaps by 15 of 40, which is 0.375, so it starts a new row. A zero
            // height never joins.
            double m = std::min(k.h, bottom - top);
            joins = m > 0 && (std::min(k.y + k.h, bottom) - std::max(k.y, top)) / m >= 0.5;
        }
        if (joins) {
            // The band only grows downward; its top stays at the first item's y.
            bottom = std::max(bottom, k.y + k.h);
            rows.back().push_back(k);
        } else {
            top = k.y;
            bottom = k.y + k.h;
            rows.push_back({ k });
        }
    }
    order.items.clear();
    for (std::vector<Keyed>& row : rows) {
        // Re-sorts each row by x; the stable sort keeps the y order among equal x.
        std::stable_sort(row.begin(), row.end(), [](const Keyed& a, const Keyed& b) { return a.x < b.x; });
        for (const Keyed& k : row)
            order.items.push_back(k.item);
    }
    return order;
}

std::string box_reference(const PlacedBox& box)
{
    if (box.label.empty())
        return box.id;
    return box.id + "(" + box.label + ")";
}

std::string relation_phrase(const Rect& c, const std::vector<PlacedBox>& placed)
{
    // With nothing placed yet, the item is at "top-left".
    if (placed.empty())
        return "top-left";
    const PlacedBox* overlapping = nullptr;
    double overlap_area = 0;
    Candidate vertical, horizontal;
    for (const PlacedBox& p : placed) {
        double ox = overlap(c.x, c.w, p.rect.x, p.rect.w);
        double oy = overlap(c.y, c.h, p.rect.y, p.rect.h);
        if (ox > 0 && oy > 0) {
            // Keeps the box with the largest overlap area, the first one on ties.
            if (!overlapping || ox * oy > overlap_area) {
                overlapping = &p;
                overlap_area = ox * oy;
            }
            continue;
        }
        // Once a box overlaps, the directions are not written at all.
        if (overlapping)
            continue;
        // `below` means c's centre is at or below p's centre, so the phrase says c is "below" p.
        // The gap is clamped at 0: p at 0–50 and c at y = 100 give a distance of 50.
        bool below = p.rect.y + p.rect.h / 2 <= c.y + c.h / 2;
        double dv = std::max(below ? c.y - (p.rect.y + p.rect.h) : p.rect.y - (c.y + c.h), 0.0);
        // Sharing columns (ox > 0) marks the vertical candidate as overlapping.
        keep_nearer(vertical, { &p, below, ox > 0, dv });
        bool right = p.rect.x + p.rect.w / 2 <= c.x + c.w / 2;
        double dh = std::max(right ? c.x - (p.rect.x + p.rect.w) : p.rect.x - (c.x + c.w), 0.0);
        keep_nearer(horizontal, { &p, right, oy > 0, dh });
    }
    if (overlapping)
        return "overlaps " + box_reference(*overlapping);
    // Every box reached keep_nearer here, so both candidates are set.
    return phrase(vertical, "below", "far-below", "above", "far-above") + ", "
        + phrase(horizontal, "right-of", "far-right-of", "left-of", "far-left-of");
}

std::vector<std::string> enclosed_references(const Rect& s, const std::vector<PlacedBox>& placed)
{
    std::vector<std::string> references;
    for (const PlacedBox& p : placed) {
        double ix = overlap(s.x, s.w, p.rect.x, p.rect.w);
        double iy = overlap(s.y, s.h, p.rect.y, p.rect.h);
        // At least 90 % of p's own area must lie inside s: a 10×10 box with 9×10 inside is
        // included. Sides are clamped to at least 1 so the division never uses 0.
        if (ix > 0 && iy > 0 && ix * iy / (std::max(p.rect.w, 1.0) * std::max(p.rect.h, 1.0)) >= 0.9)
            references.push_back(box_reference(p));
    }
    return references;
}

std::pair<std::optional<size_t>, std::optional<size_t>> connector_ends(
    double tail_x, double tail_y, double head_x, double head_y, const std::vector<AnchorBox>& anchors)
{
    // The tail and head are looked up independently, and either may find no box.
    return { nearest_box(tail_x, tail_y, anchors), nearest_box(head_x, head_y, anchors) };
}

} // namespace tn::exporting
