#pragma once

// Copying lecture PDF pages into a PDF the print browser made, at the boxes
// the print page reported, so that they stay vector pages beneath what the
// browser drew on the same sheet.

#include "records/app/args.h"
#include "records/result.h"
#include "src/pdfstamp/lecture_limits.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tn::pdfstamp {

// The whole stamped PDF, or why it could not be made (nothing partial).
// Lecture PDFs past the default StampLimits are refused.
Result<std::string> stamp_lecture_pages(const std::string& pdf, const std::vector<app::Stamp>& stamps);
Result<std::string> stamp_lecture_pages(
    const std::string& pdf, const std::vector<app::Stamp>& stamps, const StampLimits& limits);

// A page's effective box [x0, y0, x1, y1], ordered: CropBox, else MediaBox,
// each inherited up the page tree.
Result<std::array<double, 4>> page_box(QPDFObjectHandle page);

// A page attribute on the page or the nearest of its ancestors (32
// dictionaries at most, the page's own included), references followed.
std::optional<QPDFObjectHandle> inherited_page_attribute(QPDFObjectHandle page, const std::string& key);

// The operators that paint one stamp's form, named `name`, on a sheet whose
// box has the upper edge `top`, the form being form_width × form_height.
std::string stamp_operators(
    const app::Stamp& stamp, double top, double form_width, double form_height, const std::string& name);

} // namespace tn::pdfstamp
