/*
 * Turns clipboard bitmap data into PNG bytes. A headerless DIB gets a 14-byte BMP file header
 * built from its own header fields, the picture library decodes that BMP to RGBA, and the RGBA is
 * encoded as PNG. png_from_dib chains bmp_from_dib and png_from_bmp, and dib_pixel_offset supplies
 * the header's pixel-offset field. Each step gives nothing on failure rather than an error text.
 */
#include "src/attachments/clipboard_png.h"

#include "src/picture/picture.h"

#include <cstring>
#include <limits>

namespace tn::attachments {

namespace {

// The smallest info header that holds every field read below; the fields at offsets 14, 16 and 32
// lie inside it.
constexpr size_t kInfoHeader = 40;
constexpr uint32_t kBitFields = 3;

// Little-endian read of four bytes from `at`; no bound is checked here, so the caller must know
// that at + 4 fits.
uint32_t u32_at(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

uint16_t u16_at(std::string_view bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// Appends the value as four little-endian bytes, the order the BMP header fields use.
void put_u32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A clipboard bitmap as large as the largest screens put together.
constexpr uint64_t kMaxClipboardPixels = 1u << 30;

} // namespace

std::optional<uint32_t> dib_pixel_offset(std::string_view dib)
{
    if (dib.size() < kInfoHeader)
        return std::nullopt;
    uint64_t header_size = u32_at(dib, 0);
    uint32_t compression = u32_at(dib, 16);
    uint16_t bit_count = u16_at(dib, 14);
    uint64_t colours_used = u32_at(dib, 32);
    // With colours_used 0, an 8-bit DIB gets 1 << 8 = 256 palette entries and a 24- or 32-bit DIB
    // gets none.
    uint64_t palette = (bit_count > 8 || colours_used != 0) ? colours_used : (uint64_t { 1 } << bit_count);
    uint64_t masks = (header_size == kInfoHeader && compression == kBitFields) ? 12 : 0;
    // A 40-byte BI_BITFIELDS header with no palette gives 14 + 40 + 12 + 0 = 66.
    uint64_t offset = 14 + header_size + masks + 4 * palette;
    // header_size and colours_used come straight from the data, so the sum is done in 64 bits and
    // refused when it cannot fit the 32-bit field.
    if (offset > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return static_cast<uint32_t>(offset);
}

std::optional<std::string> bmp_from_dib(std::string_view dib)
{
    auto offset = dib_pixel_offset(dib);
    // The file length dib.size() + 14 goes in a 32-bit field, so a DIB within 14 bytes of that
    // limit is refused.
    if (!offset || dib.size() > std::numeric_limits<uint32_t>::max() - 14)
        return std::nullopt;
    std::string bmp = "BM";
    put_u32(bmp, static_cast<uint32_t>(dib.size() + 14));
    put_u32(bmp, 0);
    put_u32(bmp, *offset);
    bmp.append(dib);
    return bmp;
}

std::optional<std::string> png_from_rgba(uint32_t width, uint32_t height, std::string rgba)
{
    // Each side is at most 32768 and the buffer must hold exactly four bytes per pixel; a 2 x 3
    // picture needs 24 bytes.
    if (width == 0 || height == 0 || width > 1u << 15 || height > 1u << 15
        || rgba.size() != static_cast<size_t>(width) * height * 4)
        return std::nullopt;
    // The scan stops at the first nonzero alpha byte. Only when every alpha is 0 is the channel
    // set to 255, so partly transparent pictures keep their alpha.
    bool all_clear = true;
    for (size_t i = 3; i < rgba.size() && all_clear; i += 4)
        all_clear = rgba[i] == 0;
    if (all_clear)
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = static_cast<char>(0xFF);
    auto png = picture::encode_png(width, height, 4, reinterpret_cast<const uint8_t*>(rgba.data()));
    if (png.is_error())
        return std::nullopt;
    return png.release_value();
}

std::optional<std::string> png_from_bmp(std::string_view bmp)
{
    // Data the picture library does not recognise as BMP is refused before any decoding.
    if (picture::sniff(bmp) != picture::Format::Bmp)
        return std::nullopt;
    // Decoding is capped at 2^30 pixels, which is the size of the largest 32768 x 32768 picture
    // that png_from_rgba accepts.
    auto pixels = picture::decode_rgba(bmp, kMaxClipboardPixels);
    if (pixels.is_error())
        return std::nullopt;
    // Copied into a string because png_from_rgba takes its buffer by value and may rewrite the
    // alpha bytes.
    std::string rgba(pixels.value().rgba.begin(), pixels.value().rgba.end());
    return png_from_rgba(pixels.value().width, pixels.value().height, std::move(rgba));
}

std::optional<std::string> png_from_dib(std::string_view dib)
{
    auto bmp = bmp_from_dib(dib);
    if (!bmp)
        return std::nullopt;
    return png_from_bmp(*bmp);
}

} // namespace tn::attachments
