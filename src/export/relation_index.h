#pragma once

// The boxes written so far, filed by rows and columns of the canvas, so that
// each new item's relation phrase looks at its neighbours instead of every
// box before it. The answers are exactly those of `relation_phrase` and
// `enclosed_references` over the whole list (nearest box first, the earlier
// box on equal distances); whenever a box or the item has a size the buckets
// cannot reason about (not finite, negative, beyond 1e15), the whole list is
// read as before.

#include "src/export/reading_order.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tn::exporting {

class RelationIndex {
public:
    void place(PlacedBox box);
    const std::vector<PlacedBox>& placed() const { return m_placed; }

    std::string relation_phrase(const Rect& c) const;
    std::vector<std::string> enclosed_references(const Rect& s) const;

private:
    struct Axis {
        // Bucket number -> boxes reaching into it, in placing order.
        std::map<int64_t, std::vector<uint32_t>> buckets;
    };
    struct Nearest;

    // Boxes within the buckets covering [low, high] on one axis, each once,
    // in placing order, with the boxes too long to file.
    std::vector<uint32_t> crossing(const Axis& axis, double low, double high) const;
    Nearest nearest(const Rect& c, bool vertical) const;

    std::vector<PlacedBox> m_placed;
    Axis m_rows; // by y
    Axis m_columns; // by x
    std::vector<uint32_t> m_long; // boxes spanning too many buckets, read every time
    bool m_irregular = false;
    mutable std::vector<uint64_t> m_seen; // per box: the query that last met it
    mutable uint64_t m_query = 0;
};

} // namespace tn::exporting
