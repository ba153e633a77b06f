#pragma once

// The Form XObject that shows one lecture page: its box, turned as its
// Rotate shows it, with the page's resources and decoded content.

#include "records/result.h"
#include "src/pdfstamp/lecture_limits.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace tn::pdfstamp {

struct LectureForm {
    // An indirect stream of the printed document.
    QPDFObjectHandle form;
    // The form's output area after rotation, in the page's own units.
    double width = 0;
    double height = 0;
};

// Built inside `target`, the printed document, taking with it what the
// page's resources reach: only that is copied, so the lecture's catalog,
// page tree and annotations stay behind. Made there rather than in the
// lecture's own document, where a new object would first have the library
// read every object of the file. Fails when the page has no usable size,
// when its content or resources cannot be read, when its resources reach
// more than `max_objects` objects, or when its decoded content would
// overrun the budget, which it then draws on.
Result<LectureForm> build_lecture_form(QPDF& target, QPDFObjectHandle page, ContentBudget& budget, size_t max_objects);

// Flate at level 9, zlib format; kept only when it saves more than 19 bytes.
void compress_stream_data(QPDFObjectHandle stream, const std::string& bytes);

} // namespace tn::pdfstamp
