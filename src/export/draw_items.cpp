/*
 * Turns one drawing object into PDF page operations, mapping canvas coordinates through the page
 * frame. draw_drawing_item picks the stroke, shape or arrow path. Each path pushes its colour,
 * width, cap and join state onto page.ops before the geometry that uses it, so the order of pushes
 * matters. Pressure pen strokes and highlighters are filled as closed outlines from
 * stroke_outline; other strokes, shapes and arrow shafts are stroked paths, and arrows hand their
 * heads to draw_arrow_head.
 */
#include "src/export/draw_items.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tn::exporting {

namespace {

// Scales the canvas width by the frame and by 0.75, never thinner than 0.3: width 2 at scale 1
// gives 1.5, and width 0.1 gives 0.3.
float thickness(double width, double scale)
{
    return std::max(static_cast<float>(width * scale * 0.75), 0.3f);
}

double distance(note::Point a, note::Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Builds seven points of a half circle, stepping back by pi/8 from the angle of the offset
// stroke_outline uses for its left side and passing through the forward side. Both end points are
// left out because the left and right offsets already supply them. For direction (1,0) the angles
// run from 3pi/8 to -3pi/8.
note::PointList round_cap_points(note::Point centre, note::Point direction, double radius)
{
    double phi = std::atan2(direction.y, direction.x) + std::numbers::pi / 2;
    note::PointList points;
    for (int k = 1; k <= 7; ++k) {
        double a = phi - k * std::numbers::pi / 8;
        points.push_back({ centre.x + radius * std::cos(a), centre.y + radius * std::sin(a) });
    }
    return points;
}

// Falls back when the vector is shorter than 1e-9, such as a last segment whose points coincide,
// instead of dividing by almost zero.
note::Point unit_or(note::Point d, note::Point fallback)
{
    double length = std::hypot(d.x, d.y);
    return length < 1e-9 ? fallback : note::Point { d.x / length, d.y / length };
}

// A highlighter drawn opaque, lightened toward white by its opacity.
std::string blended_colour(const note::Stroke& stroke)
{
    double opacity = stroke.opacity.value_or(0.4);
    // Opacity, 0.4 when unset, is clamped to 0.15..0.72 and mapped to a mix factor k between 0.362
    // and 0.5216. Each channel becomes k of the colour plus 1-k of white. With the default k is
    // 0.432, so #ff0000 gets 145 for green and blue and becomes #ff9191.
    float k = static_cast<float>(std::min(0.72, std::max(0.15, opacity)) * 0.28 + 0.32);
    std::string_view text = stroke.color;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    while (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    // After trimming spaces and '#', fewer than six characters, as in a three-digit form, leave
    // the colour as written.
    if (text.size() < 6)
        return stroke.color;
    pdf::Rgb c = parse_color(text);
    auto channel = [&](float v) {
        float value = std::round(std::round(v * 255.0f) * k + (1 - k) * 255.0f);
        return static_cast<int>(std::clamp(value, 0.0f, 255.0f));
    };
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b));
    return buffer;
}

// The stroked fallback uses butt caps for highlighters, round caps for pens and round joins. Only
// stroke.points is drawn, not stroke.parts; with fewer than two points only the state operations
// are pushed.
void plain_stroke(
    pdf::PageOps& page, const note::DrawingObject& object, const note::Stroke& stroke, const PageFrame& frame)
{
    page.ops.push_back(pdf::StrokeColour { parse_color(stroke.color) });
    page.ops.push_back(pdf::LineWidth { thickness(stroke.width, frame.scale) });
    page.ops.push_back(pdf::LineCap { stroke.highlighter ? 0 : 1 });
    page.ops.push_back(pdf::LineJoin { 1 });
    if (stroke.points.size() >= 2)
        page.ops.push_back(pdf::StrokePath { to_sheet_points(frame, stroke.points, object.x, object.y), false });
}

void draw_stroke(
    pdf::PageOps& page, const note::DrawingObject& object, const note::Stroke& stroke, const PageFrame& frame)
{
    // Outlines the main run and each part of two or more points without pressures, so every radius
    // is half the width. No caps are added, and all rings are filled in one operation with one
    // blended colour.
    if (stroke.highlighter) {
        std::vector<pdf::Ring> rings;
        std::vector<const note::PointList*> runs;
        if (stroke.points.size() >= 2)
            runs.push_back(&stroke.points);
        for (const note::PointList& part : stroke.parts) {
            if (part.size() >= 2)
                runs.push_back(&part);
        }
        for (const note::PointList* run : runs) {
            note::PointList outline = stroke_outline(*run, {}, stroke.width, false);
            if (outline.size() >= 3)
                rings.push_back(to_sheet_points(frame, outline, object.x, object.y));
        }
        // The fill sits between a save and a restore, so the multiply state does not reach later
        // objects.
        bool multiply = page.multiply.has_value();
        if (multiply) {
            page.ops.push_back(pdf::SaveState {});
            page.ops.push_back(pdf::UseGState { *page.multiply });
        }
        if (!rings.empty()) {
            page.ops.push_back(pdf::FillColour { parse_color(blended_colour(stroke)) });
            page.ops.push_back(pdf::FillPath { std::move(rings) });
        } else {
            // With no ring, for example when every run is too short, a stroked line is drawn
            // inside the same blend bracket.
            plain_stroke(page, object, stroke, frame);
        }
        if (multiply)
            page.ops.push_back(pdf::RestoreState {});
        return;
    }
    // stroke_outline answers empty for a stroke with no length, which falls through to the stroked
    // line.
    if (stroke.points.size() >= 2 && !stroke.pressure.empty()) {
        note::PointList outline = stroke_outline(stroke.points, stroke.pressure, stroke.width, true);
        if (outline.size() > 2) {
            page.ops.push_back(pdf::FillColour { parse_color(stroke.color) });
            fill_polygon(page, { to_sheet_points(frame, outline, object.x, object.y) });
            return;
        }
    }
    plain_stroke(page, object, stroke, frame);
}

void draw_shape(pdf::PageOps& page, const note::DrawingObject& object, const note::Shape& shape, const PageFrame& frame)
{
    page.ops.push_back(pdf::StrokeColour { parse_color(shape.color) });
    page.ops.push_back(pdf::LineWidth { thickness(shape.width, frame.scale) });
    page.ops.push_back(pdf::LineCap { 0 });
    page.ops.push_back(pdf::LineJoin { 0 });
    // The corners already include the object's position, so the points are mapped without offsets.
    // Any name other than triangle, diamond or ellipse draws a rectangle.
    double x = object.x, y = object.y, w = shape.w, h = shape.h;
    note::PointList points;
    if (shape.shape == "triangle")
        points = { { x + w / 2, y }, { x + w, y + h }, { x, y + h } };
    else if (shape.shape == "diamond")
        points = { { x + w / 2, y }, { x + w, y + h / 2 }, { x + w / 2, y + h }, { x, y + h / 2 } };
    else if (shape.shape == "ellipse")
        points = ellipse_points(x + w / 2, y + h / 2, w / 2, h / 2, 0, 48);
    else
        points = { { x, y }, { x + w, y }, { x + w, y + h }, { x, y + h } };
    pdf::Ring ring = to_sheet_points(frame, points);
    // The fill comes before the closed outline, so the border lies on top.
    if (shape.fill) {
        page.ops.push_back(pdf::FillColour { parse_color(shape.fill) });
        fill_polygon(page, { ring });
    }
    if (ring.size() >= 2)
        page.ops.push_back(pdf::StrokePath { ring, true });
}

double head_length(double width, double length)
{
    // A length that is NaN or at most 1 gets max(1.6W, 3). Otherwise the length is 2.5W+6 with a
    // floor of 8, capped at 0.4 of the shaft: W 2 gives 11 on a 100-long shaft, 8 on a 20-long one
    // and 4 on a 10-long one.
    if (std::isnan(length) || length <= 1)
        return std::max(1.6 * width, 3.0);
    return std::min(std::max(2.5 * width + 6, 8.0), 0.4 * length);
}

void draw_arrow(pdf::PageOps& page, const note::DrawingObject& object, const note::Arrow& arrow, const PageFrame& frame)
{
    auto moved = [&](note::Point p) { return note::Point { p.x + object.x, p.y + object.y }; };
    note::Point tail = moved(arrow.tail), head = moved(arrow.head), c1 = moved(arrow.c1), c2 = moved(arrow.c2);
    note::PointList shaft;
    for (const note::Point& p : arrow.shaft)
        shaft.push_back(moved(p));
    double W = arrow.width;
    bool is_double = arrow.body && *arrow.body == "double";
    page.ops.push_back(pdf::StrokeColour { parse_color(arrow.color) });
    page.ops.push_back(pdf::LineCap { 1 });
    page.ops.push_back(pdf::LineJoin { 1 });
    // A double body draws two shafts, each max(0.5W, 0.6) wide; the width returns to W before the
    // heads.
    page.ops.push_back(pdf::LineWidth { thickness(is_double ? std::max(0.5 * W, 0.6) : W, frame.scale) });

    // Without a shaft of two or more points the arrow is a cubic from tail through c1 and c2 to
    // head, sampled only to measure its length and aim its head.
    bool curve = shaft.size() < 2;
    note::PointList measure = curve ? bezier_points(tail, c1, c2, head, 28, 0, 28) : shaft;
    double l = 0;
    for (size_t i = 1; i < measure.size(); ++i)
        l += distance(measure[i - 1], measure[i]);
    double L = head_length(W, l);
    // c is how far the shaft stops short of the tip: 0 with no head, 0.2L for an open head and
    // 0.62L otherwise. W 2 with L 11 cuts 6.82.
    double c = arrow.head_style == "none" ? 0 : arrow.head_style == "open" ? 0.2 * L : 0.62 * L;

    double dx = head.x - tail.x, dy = head.y - tail.y;
    // Double shafts are offset by half of max(1.05W, 2.6) on each side, at right angles to the
    // straight tail-to-head line even for curves. dl has a floor so that coincident ends do not
    // divide by zero.
    double dl = std::max(std::hypot(dx, dy), 0.001), half = std::max(1.05 * W, 2.6) * 0.5;
    note::Point m { -dy / dl * half, dx / dl * half };
    std::vector<note::Point> shifts
        = is_double ? std::vector<note::Point> { m, { -m.x, -m.y } } : std::vector<note::Point> { { 0, 0 } };
    if (curve) {
        note::Point end = head;
        double hc = distance(head, c2);
        if (c > 0.5 && hc >= 0.001) {
            // Pulls the curve's end toward c2 by c, but by no more than 85% of that segment. With
            // the head 20 from c2 and c 6.82, the end lands 0.659 of the way from c2.
            double keep = (hc - std::min(c, 0.85 * hc)) / hc;
            end = { c2.x + (head.x - c2.x) * keep, c2.y + (head.y - c2.y) * keep };
        }
        for (const note::Point& s : shifts) {
            pdf::Ring ring = to_sheet_points(frame, { tail, c1, c2, end }, s.x, s.y);
            ring[1].control = ring[2].control = true;
            page.ops.push_back(pdf::StrokePath { ring, false });
        }
    } else {
        note::PointList line = shaft;
        // Walks back from the end, using up c. Segments no longer than what remains are dropped,
        // and the first longer one has its end moved back by the rest. With c 6.82 and a last
        // segment of 4, that point goes and the segment before loses 2.82. At least two points
        // always stay.
        if (c > 0.5 && line.size() > 2) {
            double remaining = c;
            while (line.size() >= 2) {
                note::Point a = line[line.size() - 2], b = line.back();
                double s = distance(a, b);
                if (s > remaining + 0.01) {
                    line.back() = { a.x + (b.x - a.x) * (s - remaining) / s, a.y + (b.y - a.y) * (s - remaining) / s };
                    break;
                }
                if (line.size() == 2)
                    break; // two points left stay as they are
                line.pop_back();
                if (!(remaining - s > 0))
                    break;
                remaining -= s;
            }
        } else if (c > 0.5 && line.size() == 2) {
            double s = distance(line[0], line[1]);
            if (s > c + 0.01)
                line[1] = { line[0].x + (line[1].x - line[0].x) * (s - c) / s,
                    line[0].y + (line[1].y - line[0].y) * (s - c) / s };
        }
        for (const note::Point& s : shifts) {
            if (line.size() >= 2)
                page.ops.push_back(pdf::StrokePath { to_sheet_points(frame, line, s.x, s.y), false });
        }
    }
    if (is_double)
        page.ops.push_back(pdf::LineWidth { thickness(W, frame.scale) });
    page.ops.push_back(pdf::FillColour { parse_color(arrow.color) });

    // Aims the head from the point on the measured path that lies R from its last sample, with R
    // the head length and at least 3. The point is found by walking backward and interpolating by
    // distance between the samples on either side of R.
    if (arrow.head_style != "none" && !measure.empty()) {
        note::Point tip = curve ? head : shaft.back();
        note::Point last = measure.back();
        double R = std::max(head_length(W, l), 3.0);
        note::Point direction = measure.front();
        for (size_t k = measure.size() - 1; k-- > 0;) {
            double dp = distance(measure[k], last);
            if (dp >= R) {
                note::Point S = measure[k + 1];
                double ds = distance(S, last);
                double f = dp - ds <= 1e-6 ? 1 : (R - ds) / (dp - ds);
                direction = { S.x + (measure[k].x - S.x) * f, S.y + (measure[k].y - S.y) * f };
                break;
            }
        }
        double ddx = direction.x - tip.x, ddy = direction.y - tip.y;
        // If no sample lies that far, or the aim point coincides with the tip, the path's first
        // point sets the direction.
        if (ddx * ddx + ddy * ddy < 1e-6)
            direction = measure.front();
        draw_arrow_head(page, frame, direction, tip, W, arrow.head_style, l);
    }
    // The tail always gets a full head, aimed from c1.
    if (arrow.tail_style != "none")
        draw_arrow_head(page, frame, c1, tail, W, "full", l);
}

} // namespace

note::PointList stroke_outline(const note::PointList& p, const std::vector<double>& q, double W, bool caps_and_taper)
{
    size_t n = p.size();
    // Fewer than two points, a width that is not above 0 (NaN included), or a total length of 1e-6
    // or less give an empty outline.
    if (n < 2 || !(W > 0))
        return {};
    std::vector<double> s(n, 0);
    for (size_t j = 1; j < n; ++j)
        s[j] = s[j - 1] + distance(p[j], p[j - 1]);
    double T = s[n - 1];
    if (std::isnan(T) || T <= 1e-6)
        return {};
    // h is the taper length, the width but at most half the stroke. Without caps it is 0, so both
    // tapers stay 1.
    double h = caps_and_taper ? std::min(W, 0.5 * T) : 0;
    note::PointList left, right;
    std::vector<double> radius(n);
    for (size_t j = 0; j < n; ++j) {
        note::Point d { p[std::min(j + 1, n - 1)].x - p[j == 0 ? 0 : j - 1].x,
            p[std::min(j + 1, n - 1)].y - p[j == 0 ? 0 : j - 1].y };
        // Pressure is clamped to 0..1 and is 0.5 when missing or not finite. The radius runs from
        // 0.25W at pressure 0 to 0.75W at 1, so W 4 at 0.5 gives radius 2.
        double g = j < q.size() && std::isfinite(q[j]) ? std::clamp(q[j], 0.0, 1.0) : 0.5;
        // Within h of the end the radius eases out as ((T-s)/h - 1)^3 + 1, which is 1 at distance
        // h and 0 at the end. Within h of the start it eases in as (s/h)(2 - s/h). The smaller
        // factor applies, and the radius stays at least 0.01.
        double e = h > T - s[j] ? std::pow((T - s[j]) / h - 1, 3) + 1 : 1;
        double a = s[j] < h ? (s[j] / h) * (2 - s[j] / h) : 1;
        double taper = std::isnan(e) ? a : std::min(a, e);
        double r = std::max(taper * (0.25 + 0.5 * g) * W, 0.01);
        radius[j] = r;
        double dl = std::hypot(d.x, d.y);
        // Coincident neighbours give no direction, so a vertical offset of r is used.
        note::Point normal = dl < 1e-9 ? note::Point { 0, r } : note::Point { r * -d.y / dl, r * d.x / dl };
        left.push_back({ p[j].x + normal.x, p[j].y + normal.y });
        right.push_back({ p[j].x - normal.x, p[j].y - normal.y });
    }
    // The outline goes forward along the left side, around the end cap, back along the right side
    // and around the start cap, then repeats its first point to close.
    note::PointList outline = left;
    if (caps_and_taper) {
        note::Point end_dir = unit_or({ p[n - 1].x - p[n - 2].x, p[n - 1].y - p[n - 2].y }, { 1, 0 });
        for (const note::Point& c : round_cap_points(p[n - 1], end_dir, radius[n - 1]))
            outline.push_back(c);
    }
    outline.insert(outline.end(), right.rbegin(), right.rend());
    if (caps_and_taper) {
        note::Point start_dir = unit_or({ p[0].x - p[1].x, p[0].y - p[1].y }, { -1, 0 });
        for (const note::Point& c : round_cap_points(p[0], start_dir, radius[0]))
            outline.push_back(c);
    }
    if (outline.size() <= 2)
        return {};
    outline.push_back(outline.front());
    return outline;
}

void draw_drawing_item(pdf::PageOps& page, const note::DrawingObject& object, const PageFrame& frame)
{
    // Any item that is neither a stroke nor a shape is read as an arrow.
    if (const auto* stroke = std::get_if<note::Stroke>(&object.item))
        draw_stroke(page, object, *stroke, frame);
    else if (const auto* shape = std::get_if<note::Shape>(&object.item))
        draw_shape(page, object, *shape, frame);
    else
        draw_arrow(page, object, std::get<note::Arrow>(object.item), frame);
}

} // namespace tn::exporting
