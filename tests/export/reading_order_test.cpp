// Sketches are found through a grid of neighbours rather than by comparing
// every pair of strokes; the groups must be exactly those of the pairwise
// rule, also for strokes the grid cannot file (not finite, huge, reversed).

#include "src/export/geometry.h"
#include "src/export/reading_order.h"
#include "src/export/relation_index.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <random>

using namespace tn;
using namespace tn::exporting;

namespace {

// The rule as written: every pair, in order, by the 24 px distance.
std::vector<std::vector<size_t>> pairwise_sketches(const std::vector<note::CanvasObject>& objects)
{
    std::vector<size_t> strokes;
    for (size_t i = 0; i < objects.size(); ++i)
        strokes.push_back(i);
    std::vector<size_t> parent(strokes.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](size_t i) {
        while (parent[i] != i)
            i = parent[i];
        return i;
    };
    auto overlap = [](double a, double aw, double b, double bw) { return std::min(a + aw, b + bw) - std::max(a, b); };
    for (size_t i = 0; i < strokes.size(); ++i) {
        for (size_t j = i + 1; j < strokes.size(); ++j) {
            const auto& a = std::get<note::Stroke>(std::get<note::DrawingObject>(objects[i]).item);
            const auto& b = std::get<note::Stroke>(std::get<note::DrawingObject>(objects[j]).item);
            if (a.color != b.color)
                continue;
            Rect ra = canvas_object_bounds(objects[i]), rb = canvas_object_bounds(objects[j]);
            double ox = overlap(ra.x, ra.w, rb.x, rb.w), oy = overlap(ra.y, ra.h, rb.y, rb.h);
            bool near = (ox > 0 && oy > 0) || (ox > 0 && -oy <= 24) || (!(ox > 0) && oy > 0 && -ox <= 24)
                || (!(ox > 0) && !(oy > 0) && std::sqrt(ox * ox + oy * oy) <= 24);
            if (near)
                parent[std::max(find(i), find(j))] = std::min(find(i), find(j));
        }
    }
    std::map<size_t, std::vector<size_t>> groups;
    for (size_t i = 0; i < strokes.size(); ++i)
        groups[find(i)].push_back(i);
    std::vector<std::vector<size_t>> sketches;
    for (auto& [root, members] : groups)
        if (members.size() >= 2)
            sketches.push_back(members);
    return sketches;
}

note::CanvasObject stroke(double x, double y, double w, double h, const char* colour)
{
    note::Stroke item;
    item.points = { { 0, 0 }, { w, h } };
    item.width = 2;
    item.color = colour;
    note::DrawingObject drawing;
    drawing.id = "d";
    drawing.x = x;
    drawing.y = y;
    drawing.item = item;
    return drawing;
}

TEST(ReadingOrder, SketchesAreThoseOfThePairwiseRule)
{
    std::mt19937 random(5);
    const char* colours[] = { "#ff0000", "#00f", "blue" };
    const double odd[]
        = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300, -5000 };
    for (int round = 0; round < 20; ++round) {
        std::vector<note::CanvasObject> objects;
        for (int i = 0; i < 300; ++i) {
            double x = random() % 3000, y = random() % 3000;
            double w = random() % (round % 2 ? 40 : 2500), h = random() % 60;
            if (random() % 25 == 0)
                (random() % 2 ? x : w) = odd[random() % 5];
            objects.push_back(stroke(x, y, w, h, colours[random() % 3]));
        }
        std::vector<std::vector<size_t>> found;
        for (const Sketch& sketch : find_sketches(objects))
            found.push_back(sketch.members);
        EXPECT_EQ(found, pairwise_sketches(objects)) << "round " << round;
    }
}

// The filed boxes answer every phrase and enclosure exactly as the whole
// list does, in the layouts notes have (a column, a row, a grid, scattered,
// touching and equal boxes) and with boxes the buckets cannot file.
TEST(ReadingOrder, FiledBoxesAnswerAsTheWholeList)
{
    std::mt19937 random(9);
    auto layouts = [&](int layout, int i) -> Rect {
        double w = 20 + random() % 300, h = random() % 4 == 0 ? 0 : 10 + random() % 200;
        switch (layout) {
        case 0: // one column, some touching
            return { 100.0 + random() % 40, i * 150.0 + (random() % 3) * 30, w, h };
        case 1: // one row
            return { i * 200.0, 100.0 + random() % 50, w, h };
        case 2: // a grid with equal boxes
            return { (i % 6) * 240.0, (i / 6) * 240.0, 200, 200 };
        case 3: // scattered far and near, with long boxes
            return { static_cast<double>(random() % 50000), static_cast<double>(random() % 50000),
                random() % 10 == 0 ? 60000.0 : w, h };
        default: { // with a few boxes the buckets cannot hold
            Rect r { static_cast<double>(random() % 3000), static_cast<double>(random() % 3000), w, h };
            if (random() % 40 == 0)
                r.w = random() % 2 ? -50 : std::numeric_limits<double>::quiet_NaN();
            return r;
        }
        }
    };
    for (int layout = 0; layout < 5; ++layout) {
        RelationIndex index;
        std::vector<PlacedBox> placed;
        for (int i = 0; i < 400; ++i) {
            Rect r = layouts(layout, i);
            std::string where = "layout " + std::to_string(layout) + " item " + std::to_string(i);
            ASSERT_EQ(index.relation_phrase(r), relation_phrase(r, placed)) << where;
            ASSERT_EQ(index.enclosed_references(r), enclosed_references(r, placed)) << where;
            PlacedBox box { "b" + std::to_string(i), i % 3 ? "" : "label", r };
            index.place(box);
            placed.push_back(box);
        }
    }
}

} // namespace
