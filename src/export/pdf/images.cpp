/*
 * Turns picture bytes into what the PDF writer needs: split RGB and alpha samples, the pixel size
 * from the header, or a resized PNG. Both decode_image and resize_to_png go through decode_rgba,
 * which calls the picture decoder with the pixel cap and copies its result into one flat
 * 4-bytes-per-pixel string. decode_image splits that string into channels. resize_to_png scales it
 * with stb's resizer and hands it back to the picture module's PNG encoder.
 */
#include "src/export/pdf/images.h"

#include "src/picture/picture.h"

// The resizer only: pictures are decoded by src/picture.
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include <memory>

namespace tn::pdf {

namespace {

// Row-major pixels, so pixel i occupies bytes 4i to 4i+3 in R, G, B, A order.
struct Rgba {
    uint32_t width = 0;
    uint32_t height = 0;
    std::string pixels; // 4 bytes per pixel
};

// Pictures beyond this many pixels are refused before decoding: a small
// file can claim a size whose pixels would not fit in memory.
constexpr uint64_t max_pixels = 100'000'000;

Result<Rgba> decode_rgba(std::string_view bytes)
{
    // The cap goes to the decoder, which refuses pictures over max_pixels; any decoder error is
    // rewrapped with a "decode image:" prefix.
    auto decoded = picture::decode_rgba(bytes, max_pixels);
    if (decoded.is_error())
        return Error("decode image: " + decoded.error().text());
    picture::Pixels& pixels = decoded.value();
    return Rgba { pixels.width, pixels.height, std::string(pixels.rgba.begin(), pixels.rgba.end()) };
}

} // namespace

Result<ImageData> decode_image(std::string_view bytes)
{
    Rgba rgba = TRY(decode_rgba(bytes));
    ImageData image { rgba.width, rgba.height, {}, {} };
    // Widened before multiplying so that width times height is not computed in 32 bits.
    size_t count = static_cast<size_t>(rgba.width) * rgba.height;
    image.rgb.resize(count * 3);
    // Every pixel's alpha is collected up front, because whether any is below 255 is only known
    // after the whole loop.
    std::string alpha(count, '\0');
    bool transparent = false;
    // Worked example: a 2x1 picture with RGBA bytes 10 20 30 255 and 40 50 60 128 gives rgb 10 20
    // 30 40 50 60 and alpha 255 128, which is kept because 128 is not opaque.
    for (size_t i = 0; i < count; ++i) {
        image.rgb[i * 3] = rgba.pixels[i * 4];
        image.rgb[i * 3 + 1] = rgba.pixels[i * 4 + 1];
        image.rgb[i * 3 + 2] = rgba.pixels[i * 4 + 2];
        alpha[i] = rgba.pixels[i * 4 + 3];
        // The cast matters because char may be signed, where the byte 255 reads as -1.
        transparent = transparent || static_cast<unsigned char>(alpha[i]) != 255;
    }
    // A fully opaque picture leaves image.alpha empty, which later means no soft mask is written.
    if (transparent)
        image.alpha = std::move(alpha);
    return image;
}

Result<PixelSize> picture_size(std::string_view bytes)
{
    auto size = picture::read_size(bytes);
    if (size.is_error())
        return Error("read image size: " + size.error().text());
    return PixelSize { size.value().width, size.value().height };
}

Result<std::string> resize_to_png(std::string_view bytes, uint32_t width, uint32_t height)
{
    Rgba source = TRY(decode_rgba(bytes));
    // Zero or above 65535 on either side is refused before any output buffer is allocated.
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return Error("resize image: size out of range");
    std::string target(static_cast<size_t>(width) * height * 4, '\0');
    // Four channels with the alpha channel at index 3, zero strides for tightly packed rows,
    // clamped edges and a linear colour space, so no gamma conversion is applied.
    int ok = stbir_resize_uint8_generic(reinterpret_cast<const unsigned char*>(source.pixels.data()),
        static_cast<int>(source.width), static_cast<int>(source.height), 0,
        reinterpret_cast<unsigned char*>(target.data()), static_cast<int>(width), static_cast<int>(height), 0, 4, 3, 0,
        STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
    // stb returns 0 on failure; the error carries no detail.
    if (!ok)
        return Error("resize image: failed");
    auto png = picture::encode_png(width, height, 4, reinterpret_cast<const uint8_t*>(target.data()));
    if (png.is_error())
        return Error("encode image: failed");
    return png.release_value();
}

} // namespace tn::pdf
