// PNG through libpng's simplified reader: the header is read first, the size
// checked, and only then are the rows decoded (libpng itself keeps its chunk
// and zlib limits).

#include "src/picture/decoders.h"

#include <cstring>
#include <png.h>

namespace tn::picture::detail {

namespace {

struct Image {
    png_image image;
    Image()
    {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~Image() { png_image_free(&image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

Result<void> begin(Image& png, std::string_view bytes)
{
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        return Error(std::string("damaged PNG picture: ") + png.image.message);
    return {};
}

} // namespace

// The size is read from the header chunk alone, as the other formats' sizes
// are: libpng's reader wants every chunk up to the first data chunk.
Result<Size> png_size(std::string_view bytes)
{
    if (bytes.size() < 24 || bytes.substr(8, 8) != std::string_view("\0\0\0\x0dIHDR", 8))
        return Error("damaged PNG header");
    auto be32 = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
        return value;
    };
    uint32_t width = be32(16), height = be32(20);
    // PNG keeps both below 2^31.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return Error("damaged PNG header");
    return Size { width, height };
}

Result<Pixels> decode_png(std::string_view bytes, uint64_t max_pixels)
{
    Size claimed = TRY(png_size(bytes));
    if (!fits(claimed.width, claimed.height, max_pixels))
        return Error(kTooLarge);
    Image png;
    TRY(begin(png, bytes));
    if (!fits(png.image.width, png.image.height, max_pixels))
        return Error(kTooLarge);
    png.image.format = PNG_FORMAT_RGBA;
    Pixels pixels { png.image.width, png.image.height, {} };
    pixels.rgba.resize(static_cast<size_t>(png.image.width) * png.image.height * 4);
    if (!png_image_finish_read(&png.image, nullptr, pixels.rgba.data(), 0, nullptr))
        return Error(std::string("damaged PNG picture: ") + png.image.message);
    return pixels;
}

} // namespace tn::picture::detail
