#include "src/export/pdf/images.h"

// Private copies of the stb coders: other areas link their own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#include <webp/decode.h>

#include <memory>

namespace tn::pdf {

namespace {

struct Rgba {
    uint32_t width = 0;
    uint32_t height = 0;
    std::string pixels; // 4 bytes per pixel
};

bool is_webp(std::string_view bytes)
{
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP";
}

// Pictures beyond this many pixels are refused before decoding: a small
// file can claim a size whose pixels would not fit in memory.
constexpr uint64_t max_pixels = 100'000'000;

Result<Rgba> decode_rgba(std::string_view bytes)
{
    PixelSize size = TRY(picture_size(bytes));
    if (static_cast<uint64_t>(size.width) * size.height > max_pixels)
        return Error("decode image: picture too large");
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (is_webp(bytes)) {
        int width = 0, height = 0;
        uint8_t* rgba = WebPDecodeRGBA(data, bytes.size(), &width, &height);
        if (!rgba)
            return Error("decode image: not a readable WebP picture");
        Rgba out { static_cast<uint32_t>(width), static_cast<uint32_t>(height),
            std::string(reinterpret_cast<char*>(rgba), static_cast<size_t>(width) * height * 4) };
        WebPFree(rgba);
        return out;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX))
        return Error("decode image: picture too large");
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels)
        return Error(std::string("decode image: ") + stbi_failure_reason());
    Rgba out { static_cast<uint32_t>(width), static_cast<uint32_t>(height),
        std::string(reinterpret_cast<char*>(pixels), static_cast<size_t>(width) * height * 4) };
    stbi_image_free(pixels);
    return out;
}

void sink(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

} // namespace

Result<ImageData> decode_image(std::string_view bytes)
{
    Rgba rgba = TRY(decode_rgba(bytes));
    ImageData image { rgba.width, rgba.height, {}, {} };
    size_t count = static_cast<size_t>(rgba.width) * rgba.height;
    image.rgb.resize(count * 3);
    std::string alpha(count, '\0');
    bool transparent = false;
    for (size_t i = 0; i < count; ++i) {
        image.rgb[i * 3] = rgba.pixels[i * 4];
        image.rgb[i * 3 + 1] = rgba.pixels[i * 4 + 1];
        image.rgb[i * 3 + 2] = rgba.pixels[i * 4 + 2];
        alpha[i] = rgba.pixels[i * 4 + 3];
        transparent = transparent || static_cast<unsigned char>(alpha[i]) != 255;
    }
    if (transparent)
        image.alpha = std::move(alpha);
    return image;
}

Result<PixelSize> picture_size(std::string_view bytes)
{
    if (is_webp(bytes)) {
        int width = 0, height = 0;
        if (!WebPGetInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &width, &height))
            return Error("read image size: not a readable WebP picture");
        return PixelSize { static_cast<uint32_t>(width), static_cast<uint32_t>(height) };
    }
    int width = 0, height = 0, channels = 0;
    if (bytes.size() > static_cast<size_t>(INT32_MAX)
        || !stbi_info_from_memory(
            reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width, &height, &channels))
        return Error(std::string("read image size: ") + stbi_failure_reason());
    return PixelSize { static_cast<uint32_t>(width), static_cast<uint32_t>(height) };
}

Result<std::string> resize_to_png(std::string_view bytes, uint32_t width, uint32_t height)
{
    Rgba source = TRY(decode_rgba(bytes));
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return Error("resize image: size out of range");
    std::string target(static_cast<size_t>(width) * height * 4, '\0');
    int ok = stbir_resize_uint8_generic(reinterpret_cast<const unsigned char*>(source.pixels.data()),
        static_cast<int>(source.width), static_cast<int>(source.height), 0,
        reinterpret_cast<unsigned char*>(target.data()), static_cast<int>(width), static_cast<int>(height), 0, 4, 3, 0,
        STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
    if (!ok)
        return Error("resize image: failed");
    std::string png;
    if (!stbi_write_png_to_func(sink, &png, static_cast<int>(width), static_cast<int>(height), 4, target.data(),
            static_cast<int>(width) * 4))
        return Error("encode image: failed");
    return png;
}

} // namespace tn::pdf
