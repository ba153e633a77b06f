#pragma once

// One decoder per format, each reading the header's size first and refusing
// more than `max_pixels` before it decodes a pixel. Internal to the module.

#include "src/picture/picture.h"

namespace tn::picture::detail {

inline constexpr const char* kTooLarge = "picture too large";

// width * height within the limit (and within what a buffer can hold).
bool fits(uint64_t width, uint64_t height, uint64_t max_pixels);

Result<Size> png_size(std::string_view bytes);
Result<Pixels> decode_png(std::string_view bytes, uint64_t max_pixels);
Result<Size> jpeg_size(std::string_view bytes);
Result<Pixels> decode_jpeg(std::string_view bytes, uint64_t max_pixels);
Result<Size> gif_size(std::string_view bytes);
Result<Pixels> decode_gif(std::string_view bytes, uint64_t max_pixels);
Result<Size> bmp_size(std::string_view bytes);
Result<Pixels> decode_bmp(std::string_view bytes, uint64_t max_pixels);

} // namespace tn::picture::detail
