#pragma once

// Turning clipboard bitmaps into PNG files. A device-independent bitmap
// (the header and pixels, without a file header) becomes a BMP file by
// putting the 14-byte file header before it; screenshots often carry a
// 32-bit alpha channel that is entirely 0, which would make them invisible,
// so such a picture is made opaque.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tn::attachments {

// Where the pixels start in the BMP file made from `dib`: 14 + the header
// size (+ 12 for the bit-field masks after a 40-byte BI_BITFIELDS header)
// + 4 per palette entry. Nothing when the data are shorter than 40 bytes.
std::optional<uint32_t> dib_pixel_offset(std::string_view dib);
// The BMP file: "BM", the total length, zero, the pixel offset, the data.
std::optional<std::string> bmp_from_dib(std::string_view dib);
// Decodes a BMP file and encodes it as PNG (all-zero alpha made opaque).
std::optional<std::string> png_from_bmp(std::string_view bmp);
std::optional<std::string> png_from_dib(std::string_view dib);
// Encodes 8-bit RGBA rows (width * 4 bytes each, no padding) as PNG; an
// alpha channel that is 0 everywhere becomes 255 everywhere.
std::optional<std::string> png_from_rgba(uint32_t width, uint32_t height, std::string rgba);

} // namespace tn::attachments
