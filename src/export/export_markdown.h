#pragma once

// One note as marked Markdown: readable by people and assistants, and read
// back by the Markdown import. Every object but a fold is announced by a
// "<!--tn:" mark with its id, a label, where it lies relative to what came
// before and its colour; text windows follow as paragraphs, lists and
// tables; an optional fenced "tn-geo" block keeps exact geometry and pictures.

#include "records/result.h"
#include "src/export/export_pdf.h"

#include <string>

namespace tn::exporting {

// Reads only the options' title header and geometry flag; the four Markdown
// format names give the same text. Touches nothing but the PDF text cache.
Result<std::string> export_markdown(const NoteContents& note, const std::string& name, const ExportOptions& options);

} // namespace tn::exporting
