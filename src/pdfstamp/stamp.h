#pragma once

// Copying lecture PDF pages into a PDF the print browser made, at the boxes
// the print page reported, so that they stay vector pages.

#include "records/app/args.h"
#include "records/result.h"

#include <string>
#include <vector>

namespace tn::pdfstamp {

// The new PDF's bytes, or why it could not be made. Not built yet: always
// answers so, and the print road then prints the lecture pages as pictures.
Result<std::string> stamp_lecture_pages(const std::string& pdf, const std::vector<app::Stamp>& stamps);

} // namespace tn::pdfstamp
