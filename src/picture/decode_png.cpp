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

Result<Size> png_size(std::string_view bytes)
{
    Image png;
    TRY(begin(png, bytes));
    return Size { png.image.width, png.image.height };
}

Result<Pixels> decode_png(std::string_view bytes, uint64_t max_pixels)
{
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
