/*
 * Turns canvas geometry, colours, text and pictures into drawing operations appended to a page's
 * op list, in PDF sheet points. `to_sheet` shifts a canvas point into the page's box, scales it,
 * adds the frame offsets and a fixed 40 px margin, then `sheet_point` converts pixels to
 * millimetres to points and flips y so the origin is the sheet's bottom-left. The shape builders
 * work in canvas units and pass their points through `to_sheet_points` just before emitting.
 * Pictures are first registered with the document, and the index it returns is what the page op
 * paints.
 */
#include "src/export/primitives.h"

#include "records/text/percent.h"
#include "src/export/measures.h"
#include "src/export/pdf/images.h"

#include <cmath>
#include <numbers>

namespace tn::exporting {

namespace {

using text::hex_digit;

// A pair of hexadecimal digits, a leading "+" accepted; anything else is 0.
int hex_pair(std::string_view pair)
{
    // A two-character pair starting with '+' reads only its second digit, so "+f" gives 15.
    if (pair.size() == 2 && pair[0] == '+') {
        int d = hex_digit(pair[1]);
        return d < 0 ? 0 : d;
    }
    // Both digits must be valid hex or the whole channel is 0: "1a" gives 26, while "g1" gives 0.
    int hi = hex_digit(pair[0]), lo = hex_digit(pair[1]);
    return hi < 0 || lo < 0 ? 0 : hi * 16 + lo;
}

double noise(double v)
{
    // Takes the fractional part of a scaled sine, so the result always lies in [-0.5, 0.5) and the
    // same input always gives the same value.
    double h = std::sin(v * 12.9898) * 43758.5453;
    return h - std::floor(h) - 0.5;
}

} // namespace

pdf::PointPt sheet_point(double page_x, double page_y, double sheet_height)
{
    // y is measured from the bottom, so page_y equal to sheet_height lands on 0. The scaling is
    // done in single precision.
    return { static_cast<float>(page_x * mm_per_px) * pt_per_mm,
        static_cast<float>((sheet_height - page_y) * mm_per_px) * pt_per_mm, false };
}

pdf::PointPt to_sheet(const PageFrame& frame, double x, double y, double dx, double dy)
{
    // With x equal to box_x, no dx and no offset, this gives px = 40, the fixed margin.
    double px = (x + dx - frame.box_x) * frame.scale + frame.offset_x + 40;
    double py = (y + dy - frame.box_y) * frame.scale + frame.offset_y + 40;
    return sheet_point(px, py, frame.sheet_height);
}

pdf::Ring to_sheet_points(const PageFrame& frame, const note::PointList& points, double dx, double dy)
{
    pdf::Ring ring;
    ring.reserve(points.size());
    for (const note::Point& p : points)
        ring.push_back(to_sheet(frame, p.x, p.y, dx, dy));
    return ring;
}

pdf::Rgb parse_color(const std::optional<std::string>& text)
{
    return text ? parse_color(std::string_view(*text)) : pdf::Rgb { 0.1f, 0.1f, 0.1f };
}

pdf::Rgb parse_color(std::string_view text)
{
    // Any number of leading '#' is stripped. Only the first six remaining characters are read and
    // the rest are ignored, so "##ff8000" gives (1, 0.502, 0).
    while (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() < 6)
        return { 0.1f, 0.1f, 0.1f };
    return { static_cast<float>(hex_pair(text.substr(0, 2)) / 255.0),
        static_cast<float>(hex_pair(text.substr(2, 2)) / 255.0),
        static_cast<float>(hex_pair(text.substr(4, 2)) / 255.0) };
}

void write_text_mm(pdf::PageOps& page, std::string_view utf8, float size_pt, float x_mm, float y_mm, int face)
{
    page.ops.push_back(pdf::Text { x_mm * pt_per_mm, y_mm * pt_per_mm, face, size_pt, winansi_bytes(utf8) });
}

void fill_polygon(pdf::PageOps& page, std::vector<pdf::Ring> rings)
{
    std::erase_if(rings, [](const pdf::Ring& ring) { return ring.size() < 3; });
    if (!rings.empty())
        page.ops.push_back(pdf::FillPath { std::move(rings) });
}

void draw_arrow_head(pdf::PageOps& page, const PageFrame& frame, note::Point from, note::Point tip, double width,
    std::string_view style, double min_length)
{
    double dx = tip.x - from.x, dy = tip.y - from.y;
    double dist = std::hypot(dx, dy);
    // Written as a negated test so that a NaN distance also returns without drawing.
    if (!(dist >= 0.001))
        return;
    double ux = dx / dist, uy = dy / dist;
    // A NaN min_length means no minimum applies.
    double length = std::isnan(min_length) ? dist : std::max(dist, min_length);
    // Head length: for a length of 100 and a width of 2 this is min(40, max(11, 8)) = 11. Very
    // short arrows get max(1.6·width, 3).
    double L = length <= 1 ? std::max(width * 1.6, 3.0) : std::min(length * 0.4, std::max(width * 2.5 + 6, 8.0));
    // The unit perpendicular, i.e. the direction turned a quarter turn.
    double px = -uy, py = ux;
    if (style == "drawn") {
        static constexpr double outline[15][2] = { { 0, 0.07 }, { -0.37, 0.31 }, { -0.65, 0.5 }, { -0.92, 0.58 },
            { -0.96, 0.39 }, { -0.69, 0.21 }, { -0.48, 0.07 }, { -0.42, -0.04 }, { -0.61, -0.13 }, { -0.85, -0.25 },
            { -0.88, -0.4 }, { -0.8, -0.42 }, { -0.53, -0.34 }, { -0.18, -0.19 }, { 0, -0.04 } };
        // The seed comes from the endpoints, so the same arrow always gets the same jitter.
        double seed = from.y + from.x * 0.3 + tip.y * 4.7 + tip.x * 12.3;
        note::PointList points;
        for (int k = 0; k < 15; ++k) {
            double along = outline[k][0], across = outline[k][1];
            // Inner points move along the shaft by at most ±0.04·L and are clamped to 0 so none
            // passes the tip. The two end points are only clamped.
            if (k >= 1 && k <= 13)
                along = std::min(along + noise(k * 2.2 + seed) * 0.08, 0.0);
            else
                along = std::min(along, 0.0);
            across = (across + noise(k * 2.2 + seed + 9.1) * 0.08) * 0.6;
            points.push_back({ tip.x + L * (along * ux + across * px), tip.y + L * (along * uy + across * py) });
        }
        fill_polygon(page, { to_sheet_points(frame, points) });
        return;
    }
    // Half-width as a share of L: 0.42 for open heads and 0.36 otherwise. With L = 11 a filled
    // head is 3.96 each side.
    double r = style == "open" ? 0.42 : 0.36;
    double bx = tip.x - ux * L, by = tip.y - uy * L, w = r * L;
    note::Point a { bx + w * px, by + w * py }, b { bx - w * px, by - w * py };
    if (style == "open") {
        page.ops.push_back(pdf::StrokePath { to_sheet_points(frame, { tip, a }), false });
        page.ops.push_back(pdf::StrokePath { to_sheet_points(frame, { tip, b }), false });
        return;
    }
    // Any style other than "drawn" or "open" gives a filled triangle.
    fill_polygon(page, { to_sheet_points(frame, { tip, a, b }) });
}

note::PointList bezier_points(
    note::Point p0, note::Point p1, note::Point p2, note::Point p3, int n, int first, int last)
{
    note::PointList points;
    for (int i = first; i <= last; ++i) {
        // Samples the cubic Bézier at t = i/n, for i from first to last inclusive; with n = 4,
        // first 0 and last 4 it gives the five points t = 0, 0.25, …, 1.
        double t = static_cast<double>(i) / n, u = 1 - t;
        points.push_back({ u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y });
    }
    return points;
}

note::PointList ellipse_points(double cx, double cy, double rx, double ry, int first, int last)
{
    note::PointList points;
    for (int i = first; i <= last; ++i) {
        // A full turn is always 48 steps: i = 12 gives (cx, cy + ry), and i = 48 repeats i = 0.
        double theta = static_cast<double>(i) / 48 * 2 * std::numbers::pi;
        points.push_back({ cx + rx * std::cos(theta), cy + ry * std::sin(theta) });
    }
    return points;
}

namespace {

void paint_image(pdf::PageOps& page, uint32_t index, const PageFrame& frame, double x, double y, double w, double h)
{
    // The box's bottom edge, y + h, becomes the lower-left corner, because canvas y grows downward
    // while sheet y grows upward.
    pdf::PointPt corner = to_sheet(frame, x, y + h);
    page.ops.push_back(pdf::PaintImage { index, corner.x, corner.y, static_cast<float>(w * frame.scale * 0.75),
        static_cast<float>(h * frame.scale * 0.75) });
}

} // namespace

Result<void> place_image(pdf::PdfDocument& document, pdf::PageOps& page, std::string_view bytes, const PageFrame& frame,
    double x, double y, double w, double h)
{
    pdf::ImageData image = TRY(pdf::decode_image(bytes));
    // A decode failure returns its error, but an empty picture returns success and adds nothing to
    // the document.
    if (image.width == 0 || image.height == 0)
        return {};
    paint_image(page, document.add_image(std::move(image)), frame, x, y, w, h);
    return {};
}

void place_encoded_image(pdf::PdfDocument& document, pdf::PageOps& page, std::shared_ptr<const pdf::EncodedImage> image,
    const PageFrame& frame, double x, double y, double w, double h)
{
    // The image must be non-null, since it is dereferenced here; an empty one is skipped without
    // being added.
    if (image->width == 0 || image->height == 0)
        return;
    paint_image(page, document.add_encoded_image(std::move(image)), frame, x, y, w, h);
}

} // namespace tn::exporting
