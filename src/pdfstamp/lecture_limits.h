#pragma once

// Bounds on what a lecture PDF may make the stamping do. Lecture PDFs come
// from outside (course files, synchronised notes), and the PDF library walks
// page trees and object graphs recursively and decodes content whole, so
// each shape is measured iteratively first and refused past its bound. A
// refusal is an ordinary stamping error: the print road then prints that
// export's lecture pages as pictures.

#include "records/result.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <cstdint>

namespace tn::pdfstamp {

struct StampLimits {
    // Levels of the page tree, the root's own included.
    size_t page_tree_depth = 256;
    // Objects one lecture page's form reaches through references.
    size_t form_objects = 5000;
    // Decoded content of one lecture page, and of all pages of one stamping.
    uint64_t page_content = uint64_t(64) << 20;
    uint64_t export_content = uint64_t(512) << 20;
};

// The decoded content still allowed in one stamping.
struct ContentBudget {
    uint64_t page;
    uint64_t left;
};

// Refuses a page tree deeper than the bound, or one whose inner nodes are
// reached twice (a loop, or a tree that repeats whole branches).
Ok check_page_tree(QPDF& document, size_t max_depth);

// Refuses a form that reaches more than `max_objects` objects.
Ok check_form_reach(QPDFObjectHandle form, size_t max_objects);

} // namespace tn::pdfstamp
