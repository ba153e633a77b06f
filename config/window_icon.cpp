/*
 * Checks PNG bytes and sizes window icons. png_size reads width and height from the header;
 * load_window_icon uses it only to validate and takes the size from window_icon_size;
 * load_default_window_icon passes the compiled-in icon through both, with its own header size as
 * the reported one.
 */
#include "config/window_icon.h"

#include "config/app_icon.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tn::config {

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Big-endian read of bytes at to at + 3; callers keep at + 4 within the view.
uint32_t read_u32_be(std::string_view bytes, size_t at)
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24)
        | (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16)
        | (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8)
        | static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

} // namespace

// {0, -1} becomes {32, 32}; {48, 0} becomes {48, 32}.
IconSize window_icon_size(IconSize reported)
{
    return IconSize {
        reported.width > 0 ? reported.width : 32,
        reported.height > 0 ? reported.height : 32,
    };
}

Result<IconSize> png_size(std::string_view png)
{
    // Signature, then the IHDR chunk: length 13, type, width, height.
    if (png.size() < 24 || png.substr(0, 8) != kPngSignature)
        return Error("not a PNG file");
    if (read_u32_be(png, 8) != 13 || png.substr(12, 4) != "IHDR")
        return Error("PNG file without a header chunk");
    uint32_t width = read_u32_be(png, 16);
    uint32_t height = read_u32_be(png, 20);
    // The upper bound keeps the cast to int non-negative.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return Error("PNG file with an invalid size");
    return IconSize { static_cast<int>(width), static_cast<int>(height) };
}

Result<WindowIcon> load_window_icon(std::string_view png, IconSize reported)
{
    TRY(png_size(png));
    return WindowIcon { png, window_icon_size(reported) };
}

std::optional<WindowIcon> load_default_window_icon()
{
    std::string_view png = app_icon_png();
    // The lambda lets TRY return an error into icon rather than out of this function.
    Result<WindowIcon> icon = [&]() -> Result<WindowIcon> {
        IconSize own = TRY(png_size(png));
        return load_window_icon(png, own);
    }();
    if (icon.is_error()) {
        std::fprintf(stderr, "error: failed to load the default window icon from the application icon resource: %s\n",
            icon.error().text().c_str());
        return std::nullopt;
    }
    return icon.release_value();
}

} // namespace tn::config
