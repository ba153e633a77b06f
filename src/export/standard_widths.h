#pragma once

// The advance widths of the standard faces, as PDF viewers draw unembedded
// text with them.

#include <cstdint>

namespace tn::exporting {

// Width in 1/1000 em of a WinAnsi byte in a standard face (0 to 11; Courier
// is 600 throughout); 0 for control bytes and for Symbol and ZapfDingbats.
uint16_t standard_width(int face, unsigned char byte);

} // namespace tn::exporting
