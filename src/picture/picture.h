#pragma once

// Pictures from outside (note media, imported Markdown pictures, notebook
// covers, clipboard bitmaps) are decoded here and nowhere else. The format
// is sniffed from the first bytes, the size is read from the header and
// checked against the caller's pixel limit before any pixel is decoded, and
// the decoding itself is left to the security-maintained libraries: libpng,
// libjpeg-turbo, libwebp and giflib. BMP, which none of them reads, has a
// small reader of its own here (uncompressed and bit-field bitmaps only).

#include "records/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tn::picture {

enum class Format { Unknown, Png, Jpeg, Gif, Webp, Bmp };

// From the signature alone.
Format sniff(std::string_view bytes);

struct Size {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The header's size, without decoding; errors name what is wrong with the
// picture ("not a picture this program reads", "damaged PNG header", ...).
Result<Size> read_size(std::string_view bytes);

struct Pixels {
    uint32_t width = 0;
    uint32_t height = 0;
    // 8-bit RGBA, rows top to bottom, no padding.
    std::vector<uint8_t> rgba;
};

// The first frame, as RGBA. A picture whose header claims more than
// `max_pixels` pixels is refused with "picture too large" before decoding.
Result<Pixels> decode_rgba(std::string_view bytes, uint64_t max_pixels);

// PNG of 8-bit samples with 1 to 4 channels per pixel (grey, grey and alpha,
// RGB, RGBA), rows packed.
Result<std::string> encode_png(uint32_t width, uint32_t height, uint32_t channels, const uint8_t* samples);

} // namespace tn::picture
