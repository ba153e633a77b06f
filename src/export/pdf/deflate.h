#pragma once

// Deflate in the zlib format a PDF's FlateDecode filter reads, through
// libdeflate: whole buffers only, at a level that compresses at least as
// well as zlib's default and several times faster.

#include <string>
#include <string_view>

namespace tn::pdf {

std::string deflate_bytes(std::string_view data);

} // namespace tn::pdf
