#pragma once

// Cutting a note's endless canvas into A4 export pages: which window of the
// canvas each page shows, at what scale and offset, and, for notes holding
// slide decks, which objects belong to which slide.

#include "records/app/answers.h"
#include "records/note/document.h"
#include "src/export/geometry.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tn::exporting {

struct PageFilter {
    std::set<std::string> ids;
    std::set<std::pair<std::string, uint32_t>> pdf_slots; // (PDF object id, page index)
};

struct ExportPage {
    double x = 0;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double scale = 1;
    double ox = 0;
    double oy = 0;
    std::shared_ptr<const PageFilter> filter;
    bool clip = false;
};

// 794 x 1123 page pixels, or 1123 x 794 when the canvas keeps
// "page_orientation": "landscape".
bool is_landscape(const note::NoteDocument& document);
std::pair<double, double> sheet_size(const note::NoteDocument& document);

// Page tops in canvas pixels, beginning with `top`; at most 201.
std::vector<double> page_cuts(const std::vector<note::CanvasObject>& objects, double top, double bottom,
    double first_height, double height, const PageFilter* filter);

// At least one page.
std::vector<ExportPage> paginate_note(
    const note::NoteDocument& document, double page_width, double page_height, bool title_block);

// The preview's boxes (and the print road's): the pages of the note on its
// sheet, the first keeping room for the title block when asked.
std::vector<app::PdfPageBox> compute_note_pages(const note::NoteDocument& document, bool title_block);

} // namespace tn::exporting
