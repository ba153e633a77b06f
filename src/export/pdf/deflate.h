#pragma once

// Deflate in the zlib format a PDF's FlateDecode filter reads, through
// libdeflate: whole buffers only, at a level that compresses at least as
// well as zlib's default and several times faster.

#include "src/platform/pdf_pages.h"

#include <string>
#include <string_view>

namespace tn::pdf {

std::string deflate_bytes(std::string_view data);
// The same, compressing through `scratch`, which grows when too small and
// is kept by a caller that deflates one page after another.
std::string deflate_bytes(std::string_view data, platform::PageBuffer& scratch);

} // namespace tn::pdf
