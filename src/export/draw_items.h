#pragma once

// A drawing object (pen or highlighter stroke, shape, arrow) as vector
// operations of one export page.

#include "records/note/canvas_object.h"
#include "src/export/primitives.h"

namespace tn::exporting {

void draw_drawing_item(pdf::PageOps& page, const note::DrawingObject& object, const PageFrame& frame);

// The closed outline of a stroke (empty when it has no length).
note::PointList stroke_outline(
    const note::PointList& points, const std::vector<double>& pressures, double width, bool caps_and_taper);

} // namespace tn::exporting
