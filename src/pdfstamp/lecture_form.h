#pragma once

// The Form XObject that shows one lecture page: its box, turned as its
// Rotate shows it, with the page's resources and decoded content.

#include "records/result.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace tn::pdfstamp {

struct LectureForm {
    // An indirect stream of the document the page belongs to.
    QPDFObjectHandle form;
    // The form's output area after rotation, in the page's own units.
    double width = 0;
    double height = 0;
};

// Built inside `document`, the lecture page's own document. Fails when the
// page has no usable size, or when its content or resources cannot be read.
Result<LectureForm> build_lecture_form(QPDF& document, QPDFObjectHandle page);

// Flate at level 9, zlib format; kept only when it saves more than 19 bytes.
void compress_stream_data(QPDFObjectHandle stream, const std::string& bytes);

} // namespace tn::pdfstamp
