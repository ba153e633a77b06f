#pragma once

// The searchable plain text of a note's canvas.

#include "records/note/canvas_object.h"

#include <string>
#include <vector>

namespace tn::search {

// Text windows only, in canvas order: each paragraph's runs then "\n"; each
// table row's cell paragraphs, each followed by one space, then "\n". A math
// run gives its source text.
std::string note_plain_text(const std::vector<note::CanvasObject>& objects);

} // namespace tn::search
