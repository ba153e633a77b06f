/*
 * Picks a decoder from the input's leading bytes and routes size reads and RGBA decodes to it:
 * WebP through libwebp here, the other formats through the detail functions. Each decoder checks
 * the header's size with fits before it allocates any buffer.
 */
#include "src/picture/picture.h"

#include "src/picture/decoders.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#include <webp/decode.h>

namespace tn::picture {

namespace detail {

// Refuses an empty picture, then bounds width times height by both the buffer cap and the caller's
// limit.
bool fits(uint64_t width, uint64_t height, uint64_t max_pixels)
{
    if (width == 0 || height == 0)
        return false;
    // Four bytes a pixel must still fit in a buffer.
    constexpr uint64_t kBufferPixels = (uint64_t { 1 } << 40) / 4;
    // The cap is 2^38 pixels. Dividing first keeps the product from overflowing: with height 2^20,
    // width may be at most 2^18, so the product checked next never exceeds 2^38.
    return width <= kBufferPixels / height && width * height <= max_pixels;
}

} // namespace detail

namespace {

Result<Size> webp_size(std::string_view bytes)
{
    int width = 0, height = 0;
    if (!WebPGetInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &width, &height))
        return Error("not a readable WebP picture");
    return Size { static_cast<uint32_t>(width), static_cast<uint32_t>(height) };
}

Result<Pixels> decode_webp(std::string_view bytes, uint64_t max_pixels)
{
    Size size = TRY(webp_size(bytes));
    if (!detail::fits(size.width, size.height, max_pixels))
        return Error(detail::kTooLarge);
    // The buffer is sized before decoding, so libwebp writes rows of width*4 bytes straight into
    // it.
    Pixels pixels { size.width, size.height, {} };
    pixels.rgba.resize(static_cast<size_t>(size.width) * size.height * 4);
    if (!WebPDecodeRGBAInto(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pixels.rgba.data(),
            pixels.rgba.size(), static_cast<int>(size.width) * 4))
        return Error("not a readable WebP picture");
    return pixels;
}

// Callback for the stb writer: context is the std::string handed to it, and each chunk is appended
// in order.
void append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

} // namespace

Format sniff(std::string_view bytes)
{
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return Format::Png;
    if (bytes.starts_with("\xFF\xD8\xFF"))
        return Format::Jpeg;
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
        return Format::Gif;
    // The size check comes first because substr(8, 4) throws when the input is shorter than eight
    // bytes.
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
        return Format::Webp;
    if (bytes.starts_with("BM"))
        return Format::Bmp;
    return Format::Unknown;
}

Result<Size> read_size(std::string_view bytes)
{
    // Unknown input, including input too short for any signature, leaves the switch and gets the
    // error below.
    switch (sniff(bytes)) {
    case Format::Png:
        return detail::png_size(bytes);
    case Format::Jpeg:
        return detail::jpeg_size(bytes);
    case Format::Gif:
        return detail::gif_size(bytes);
    case Format::Webp:
        return webp_size(bytes);
    case Format::Bmp:
        return detail::bmp_size(bytes);
    case Format::Unknown:
        break;
    }
    return Error("not a picture this program reads");
}

Result<Pixels> decode_rgba(std::string_view bytes, uint64_t max_pixels)
{
    switch (sniff(bytes)) {
    case Format::Png:
        return detail::decode_png(bytes, max_pixels);
    case Format::Jpeg:
        return detail::decode_jpeg(bytes, max_pixels);
    case Format::Gif:
        return detail::decode_gif(bytes, max_pixels);
    case Format::Webp:
        return decode_webp(bytes, max_pixels);
    case Format::Bmp:
        return detail::decode_bmp(bytes, max_pixels);
    case Format::Unknown:
        break;
    }
    return Error("not a picture this program reads");
}

Result<std::string> encode_png(uint32_t width, uint32_t height, uint32_t channels, const uint8_t* samples)
{
    // Keeps the row stride, width*channels, within a quarter of INT32_MAX. With 4 channels, width
    // may be at most 134217727.
    if (width == 0 || height == 0 || channels == 0 || channels > 4 || width > INT32_MAX / 4 / channels
        || height > INT32_MAX)
        return Error("the PNG encoder could not write the picture");
    std::string png;
    // Rows are packed, so the stride is width*channels bytes; a zero return from the writer is its
    // failure.
    if (!stbi_write_png_to_func(append, &png, static_cast<int>(width), static_cast<int>(height),
            static_cast<int>(channels), samples, static_cast<int>(width * channels)))
        return Error("the PNG encoder could not write the picture");
    return png;
}

} // namespace tn::picture
