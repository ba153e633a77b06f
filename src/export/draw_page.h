#pragma once

// Fills one export page with the objects that fall on it: words with their
// highlights, pictures, file cards, drawings and the pages of PDF objects
// (rasterised, with their masks and number labels). Never fails: a problem
// with one object or page picture skips it.

#include "records/note/canvas_object.h"
#include "src/export/paginate.h"
#include "src/export/pdf/pdf_document.h"
#include "src/export/pdf_rasters.h"
#include "src/export/primitives.h"

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tn::exporting {

// A note's media: media key to bytes.
using MediaBytes = std::map<std::string, std::string>;

struct PageRegion {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
    const PageFilter* slots = nullptr;
};

// The pixel width a page picture w canvas pixels wide is rasterised at.
using RasterWidthRule = std::function<uint32_t(double w)>;

void draw_export_page(pdf::PdfDocument& document, pdf::PageOps& page,
    const std::vector<const note::CanvasObject*>& objects, const MediaBytes& media, const PageFrame& frame,
    const PageRegion& region, PdfRasterCache& cache, const RasterWidthRule& raster_width);

// The PDF page pictures draw_export_page asks the cache for on this page,
// in the order it asks, appended to `out`.
void list_pdf_pictures(const std::vector<const note::CanvasObject*>& objects, const MediaBytes& media,
    const PageRegion& region, const RasterWidthRule& raster_width, std::vector<PdfRasterCache::Request>& out);

} // namespace tn::exporting
