#pragma once

// A rectangle of a note's canvas as PNG pictures in the cache's "chat"
// folder, with a map file saying which canvas rectangle each picture shows,
// for the chat assistants. Each picture comes from the browser road while
// that works, else from the built-in renderer (unless the caller asked for
// the browser only). A large area becomes an overview and a grid of tiles,
// so that no picture is much larger than 2048 pixels on a side.

#include "records/app/answers.h"
#include "records/app/args.h"
#include "records/result.h"

#include <vector>

namespace tn::render_export {

struct PlannedShot {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double scale = 0; // output pixels per canvas pixel
    bool overview = false;

    friend bool operator==(const PlannedShot&, const PlannedShot&) = default;
};

// The shots of an area at a scale; never empty. One shot while the longest
// side fits 2048 pixels, or fits them at no less than 1.25 pixels per canvas
// pixel; else an overview of the whole area and tiles, row by row, with the
// scale lowered in steps of 0.9 until fewer than 7 tiles remain (or the
// scale is down to 0.75).
std::vector<PlannedShot> plan_area_shots(double x, double y, double w, double h, double scale);

// The whole command body: reads the objects (dropping those that do not
// read), plans the shots at the asked dpi (175 when absent, kept within
// 72..400), draws and writes each, then the map file.
Result<app::AreaRenderResult> render_note_area_blocking(const app::RenderAreaArgs& args);

} // namespace tn::render_export
