#pragma once

// The drawing primitives every export page shares: the canvas-to-sheet
// transform, text in a standard face, filled polygons, arrow heads, curve
// sampling, pictures and colours. Each computes the same values wherever it
// is used.

#include "records/note/drawing.h"
#include "records/result.h"
#include "src/export/pdf/page_ops.h"
#include "src/export/pdf/pdf_document.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::exporting {

// Where the page's part of the canvas lands on the sheet; offset_y already
// holds the title block of a titled first page.
struct PageFrame {
    double box_x = 0;
    double box_y = 0;
    double scale = 1;
    double sheet_height = 1123;
    double offset_x = 0;
    double offset_y = 0;
};

inline constexpr double mm_per_px = 0.26458333333333334;
inline constexpr float pt_per_mm = 2.834646f;

// Page pixels (from the sheet's top-left) to points from its bottom-left.
pdf::PointPt sheet_point(double page_x, double page_y, double sheet_height);
// A canvas point, moved by (dx, dy) first, to sheet points.
pdf::PointPt to_sheet(const PageFrame& frame, double x, double y, double dx = 0, double dy = 0);
pdf::Ring to_sheet_points(const PageFrame& frame, const note::PointList& points, double dx = 0, double dy = 0);

// "#rrggbb" and longer; anything else is the dark grey.
pdf::Rgb parse_color(const std::optional<std::string>& text);
pdf::Rgb parse_color(std::string_view text);
inline pdf::Rgb parse_color(const std::string& text)
{
    return parse_color(std::string_view(text));
}
inline pdf::Rgb parse_color(const char* text)
{
    return parse_color(std::string_view(text));
}

// One text section; x and y in millimetres, single precision.
void write_text_mm(pdf::PageOps& page, std::string_view utf8, float size_pt, float x_mm, float y_mm, int face);

// Rings of fewer than 3 points are dropped; nothing when none is left.
void fill_polygon(pdf::PageOps& page, std::vector<pdf::Ring> rings);

void draw_arrow_head(pdf::PageOps& page, const PageFrame& frame, note::Point from, note::Point tip, double width,
    std::string_view style, double min_length);

note::PointList bezier_points(
    note::Point p0, note::Point p1, note::Point p2, note::Point p3, int n, int first, int last);
note::PointList ellipse_points(double cx, double cy, double rx, double ry, int first, int last);

// Adds the picture and paints it into the box (canvas px): w·scale·0.75 by
// h·scale·0.75 pt from the box's lower-left corner, as the editor shows it.
Result<void> place_image(pdf::PdfDocument& document, pdf::PageOps& page, std::string_view bytes, const PageFrame& frame,
    double x, double y, double w, double h);
// The same for a picture already encoded (a rendered PDF page).
void place_encoded_image(pdf::PdfDocument& document, pdf::PageOps& page, std::shared_ptr<const pdf::EncodedImage> image,
    const PageFrame& frame, double x, double y, double w, double h);

} // namespace tn::exporting
