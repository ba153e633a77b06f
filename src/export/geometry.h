#pragma once

// Where things lie on a note's canvas for export: the page rectangles of PDF
// objects, the objects hidden in collapsed folds, each object's box and the
// box around the visible content. Pagination, drawing and the preview all
// build on these, so they must agree exactly.

#include "records/note/canvas_object.h"
#include "records/note/document.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tn::exporting {

struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// One shown page of a PDF object, relative to the object's origin.
struct PdfPageRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    uint32_t page = 0;
    friend bool operator==(const PdfPageRect&, const PdfPageRect&) = default;
};

// In display order, repeats kept: the page index is the position here.
std::vector<PdfPageRect> layout_pdf_pages(const note::PdfObject& object);

std::set<std::string> hidden_object_ids(const std::vector<note::CanvasObject>& objects);
Rect canvas_object_bounds(const note::CanvasObject& object);
const std::string& object_id(const note::CanvasObject& object);
double object_x(const note::CanvasObject& object);
double object_y(const note::CanvasObject& object);
int32_t object_z(const note::CanvasObject& object);

// True when no run of any paragraph (table cells included) holds text after trimming.
bool text_is_empty(const std::vector<note::Block>& blocks);

// The box around the visible objects, blank text windows left out; a
// collapsed fold counts 28 x 28. Absent when nothing is left.
std::optional<Rect> content_bounds(const note::NoteDocument& document);

// (y, h) of every page of every visible PDF object, in canvas pixels.
std::vector<std::pair<double, double>> pdf_page_spans(const std::vector<note::CanvasObject>& objects);

// The visible objects sorted by z (stable): what a page draws, in order.
std::vector<const note::CanvasObject*> drawing_order(const std::vector<note::CanvasObject>& objects);

} // namespace tn::exporting
