#pragma once

// A rectangle of a note's canvas as a PNG, without a browser: the area is
// drawn onto one PDF page of its own size, rasterised at the asked scale and
// brought to the exact pixel width.

#include "records/note/canvas_object.h"
#include "records/result.h"
#include "src/export/draw_page.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tn::exporting {

struct AreaPicture {
    std::string png;
    uint32_t width = 0;
    uint32_t height = 0;
};

// "empty area" when w, h or scale is not above 0.
Result<AreaPicture> render_area_native(const std::vector<note::CanvasObject>& objects, const MediaBytes& media,
    double x, double y, double w, double h, double scale);

} // namespace tn::exporting
