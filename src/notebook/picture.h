#pragma once

// Pictures for notebook covers: decoding (PNG, JPEG, GIF, BMP and WebP,
// through src/picture), fitting into a square by area averaging (the
// 512-pixel thumbnail) or by Lanczos-3 (the 256-pixel icon), PNG encoding and
// the one-image ICO file around a PNG.

#include "records/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tn::notebook {

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    // 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA; 8 bits each, rows top to bottom.
    uint32_t channels = 4;
    std::vector<uint8_t> pixels;
};

// The format is recognised from the content; fails with "decode cover image"
// (also for a picture of more than 100,000,000 pixels). RGBA, or RGB when
// every pixel is opaque.
Result<Picture> decode_picture(std::string_view bytes);

// Scale factor min(box/w, box/h); each side rounded, at least 1.
void fit_size(uint32_t width, uint32_t height, uint32_t box, uint32_t& out_width, uint32_t& out_height);
// Area averaging: every source pixel weighs by how much of the target pixel
// it covers (enlarging by the same rule).
Picture resize_area_average(const Picture& picture, uint32_t width, uint32_t height);
// Lanczos with three lobes, separable, clamped at the edges.
Picture resize_lanczos3(const Picture& picture, uint32_t width, uint32_t height);
Picture to_rgba(const Picture& picture);

Result<std::string> encode_png(const Picture& picture);
// ICO header (one image, 32 bits, PNG data at offset 22) around the PNG;
// a side of 256 or more is written as 0.
std::string ico_from_png(std::string_view png, uint32_t width, uint32_t height);

} // namespace tn::notebook
