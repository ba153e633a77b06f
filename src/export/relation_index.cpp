#include "src/export/relation_index.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tn::exporting {

namespace {

constexpr double kBucket = 512;
// Within these sizes no sum or difference of two coordinates overflows, so
// distances are never NaN and the nearest box is well defined.
constexpr double kLargest = 1e15;
constexpr int64_t kMostBuckets = 64;
// A set of crossing boxes this small is read whole.
constexpr size_t kSmallSet = 256;

bool regular(const Rect& r)
{
    for (double v : { r.x, r.y, r.w, r.h })
        if (!std::isfinite(v) || std::abs(v) > kLargest)
            return false;
    return r.w >= 0 && r.h >= 0;
}

int64_t bucket_of(double v)
{
    return static_cast<int64_t>(std::floor(v / kBucket));
}

double overlap(double a, double aw, double b, double bw)
{
    return std::min(a + aw, b + bw) - std::max(a, b);
}

} // namespace

// One direction's answer as relation_phrase keeps it: the box, the side,
// whether it overlaps the item across the direction, and the distance.
struct RelationIndex::Nearest {
    std::optional<uint32_t> box;
    bool after = false;
    double distance = 0;
};

void RelationIndex::place(PlacedBox box)
{
    auto index = static_cast<uint32_t>(m_placed.size());
    const Rect r = box.rect;
    m_placed.push_back(std::move(box));
    m_seen.push_back(0);
    if (!regular(r)) {
        m_irregular = true;
        return;
    }
    int64_t y0 = bucket_of(r.y - 1), y1 = bucket_of(r.y + r.h + 1);
    int64_t x0 = bucket_of(r.x - 1), x1 = bucket_of(r.x + r.w + 1);
    if (y1 - y0 >= kMostBuckets || x1 - x0 >= kMostBuckets) {
        m_long.push_back(index);
        return;
    }
    for (int64_t b = y0; b <= y1; ++b)
        m_rows.buckets[b].push_back(index);
    for (int64_t b = x0; b <= x1; ++b)
        m_columns.buckets[b].push_back(index);
}

std::vector<uint32_t> RelationIndex::crossing(const Axis& axis, double low, double high) const
{
    ++m_query;
    std::vector<uint32_t> found;
    for (uint32_t i : m_long) {
        m_seen[i] = m_query;
        found.push_back(i);
    }
    auto end = axis.buckets.upper_bound(bucket_of(high + 1));
    for (auto it = axis.buckets.lower_bound(bucket_of(low - 1)); it != end; ++it) {
        for (uint32_t i : it->second) {
            if (m_seen[i] != m_query) {
                m_seen[i] = m_query;
                found.push_back(i);
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The box relation_phrase would keep for one direction, given that no box
// overlaps the item: among the boxes overlapping it across the direction
// the nearest, else the nearest of all; the earlier box on equal distances.
RelationIndex::Nearest RelationIndex::nearest(const Rect& c, bool vertical) const
{
    struct Measured {
        bool after;
        bool across; // overlaps c across the direction
        double distance;
    };
    auto measure = [&](uint32_t i) {
        const Rect& p = m_placed[i].rect;
        if (vertical) {
            bool below = p.y + p.h / 2 <= c.y + c.h / 2;
            double dv = std::max(below ? c.y - (p.y + p.h) : p.y - (c.y + c.h), 0.0);
            return Measured { below, overlap(c.x, c.w, p.x, p.w) > 0, dv };
        }
        bool right = p.x + p.w / 2 <= c.x + c.w / 2;
        double dh = std::max(right ? c.x - (p.x + p.w) : p.x - (c.x + c.w), 0.0);
        return Measured { right, overlap(c.y, c.h, p.y, p.h) > 0, dh };
    };
    auto better = [](const Nearest& kept, double distance, uint32_t i) {
        return !kept.box || distance < kept.distance || (distance == kept.distance && i < *kept.box);
    };
    auto keep = [&](Nearest& kept, uint32_t i, const Measured& m) {
        if (better(kept, m.distance, i))
            kept = Nearest { i, m.after, m.distance };
    };

    // Every box overlapping c across the direction lies in the buckets
    // crossing c on the other axis; when those are few, read them all.
    const Axis& across = vertical ? m_columns : m_rows;
    const Axis& along = vertical ? m_rows : m_columns;
    double low = vertical ? c.y : c.x;
    double high = low + (vertical ? c.h : c.w);
    Nearest nearest_across;
    std::vector<uint32_t> crossers = crossing(across, vertical ? c.x : c.y, vertical ? c.x + c.w : c.y + c.h);
    bool read_all_crossers = crossers.size() <= kSmallSet;
    if (read_all_crossers) {
        for (uint32_t i : crossers)
            if (Measured m = measure(i); m.across)
                keep(nearest_across, i, m);
        if (nearest_across.box)
            return nearest_across;
    }

    // Otherwise walk the buckets along the direction outward from c. A box
    // first met in a bucket k buckets beyond c's lies more than (k - 1)
    // buckets and the 1-unit filing margin away, so once the kept box is
    // nearer than that, no farther box can equal it.
    Nearest nearest_any;
    auto settled = [&](int64_t k) {
        const Nearest& kept = read_all_crossers ? nearest_any : nearest_across;
        return kept.box && kept.distance < static_cast<double>(k - 1) * kBucket + 0.5;
    };
    ++m_query;
    auto visit = [&](uint32_t i) {
        if (m_seen[i] == m_query)
            return;
        m_seen[i] = m_query;
        Measured m = measure(i);
        if (m.across)
            keep(nearest_across, i, m);
        keep(nearest_any, i, m);
    };
    for (uint32_t i : m_long)
        visit(i);
    int64_t first = bucket_of(low - 1), last = bucket_of(high + 1);
    auto down = along.buckets.lower_bound(first);
    auto up = along.buckets.upper_bound(last);
    for (auto it = down; it != up; ++it)
        for (uint32_t i : it->second)
            visit(i);
    auto before = std::make_reverse_iterator(down);
    while (before != along.buckets.rend() || up != along.buckets.end()) {
        int64_t k_before = before != along.buckets.rend() ? first - before->first : INT64_MAX;
        int64_t k_after = up != along.buckets.end() ? up->first - last : INT64_MAX;
        int64_t k = std::min(k_before, k_after);
        if (settled(k))
            break;
        const std::vector<uint32_t>& boxes = k == k_before ? (before++)->second : (up++)->second;
        for (uint32_t i : boxes)
            visit(i);
    }
    return nearest_across.box ? nearest_across : nearest_any;
}

std::string RelationIndex::relation_phrase(const Rect& c) const
{
    if (m_irregular || !regular(c) || m_placed.empty())
        return exporting::relation_phrase(c, m_placed);
    // A box overlapping c shares one of its rows.
    const PlacedBox* overlapping = nullptr;
    double overlap_area = 0;
    for (uint32_t i : crossing(m_rows, c.y, c.y + c.h)) {
        const PlacedBox& p = m_placed[i];
        double ox = overlap(c.x, c.w, p.rect.x, p.rect.w);
        double oy = overlap(c.y, c.h, p.rect.y, p.rect.h);
        if (ox > 0 && oy > 0 && (!overlapping || ox * oy > overlap_area)) {
            overlapping = &p;
            overlap_area = ox * oy;
        }
    }
    if (overlapping)
        return "overlaps " + box_reference(*overlapping);
    auto phrase = [&](const Nearest& kept, const char* after, const char* far_after, const char* before,
                      const char* far_before) {
        bool far = kept.distance >= 300;
        const char* word = kept.after ? (far ? far_after : after) : (far ? far_before : before);
        return std::string(word) + " " + box_reference(m_placed[*kept.box]);
    };
    return phrase(nearest(c, true), "below", "far-below", "above", "far-above") + ", "
        + phrase(nearest(c, false), "right-of", "far-right-of", "left-of", "far-left-of");
}

std::vector<std::string> RelationIndex::enclosed_references(const Rect& s) const
{
    if (m_irregular || !regular(s))
        return exporting::enclosed_references(s, m_placed);
    // An enclosed box overlaps s, so it shares one of its rows.
    std::vector<std::string> references;
    for (uint32_t i : crossing(m_rows, s.y, s.y + s.h)) {
        const PlacedBox& p = m_placed[i];
        double ix = overlap(s.x, s.w, p.rect.x, p.rect.w);
        double iy = overlap(s.y, s.h, p.rect.y, p.rect.h);
        if (ix > 0 && iy > 0 && ix * iy / (std::max(p.rect.w, 1.0) * std::max(p.rect.h, 1.0)) >= 0.9)
            references.push_back(box_reference(p));
    }
    return references;
}

} // namespace tn::exporting
