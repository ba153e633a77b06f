#pragma once

// Pictures for the writer and the area renderer: decoding any picture the
// notes hold (PNG, JPEG, GIF, BMP, WebP ...), and PNG size, resize and encode.

#include "records/result.h"
#include "src/export/pdf/pdf_document.h"

#include <cstdint>
#include <string_view>

namespace tn::pdf {

// RGB samples plus alpha when any pixel is not fully opaque.
Result<ImageData> decode_image(std::string_view bytes);

struct PixelSize {
    uint32_t width = 0;
    uint32_t height = 0;
};
// From the picture's header only.
Result<PixelSize> picture_size(std::string_view bytes);

// Decodes a picture, resizes it to exactly width x height with a triangle
// filter and encodes it as PNG.
Result<std::string> resize_to_png(std::string_view bytes, uint32_t width, uint32_t height);

} // namespace tn::pdf
