// BMP, which none of the picture libraries reads: uncompressed bitmaps of
// 1, 4, 8, 16, 24 and 32 bits and bit-field bitmaps, every offset and length
// checked against the bytes before it is used. Run-length and embedded
// JPEG or PNG bitmaps are refused.

#include "src/picture/decoders.h"

#include <bit>

namespace tn::picture::detail {

namespace {

// Turns a BMP file into top-down RGBA rows. read_header parses the file and info headers into a
// Header, and both bmp_size and decode_bmp start there. decode_bmp then checks the pixel count
// against max_pixels before read_masks fills the four Channel masks and reports where the palette
// starts. The palette is widened to 4-byte entries. Each stored row is then decoded through the
// palette, as 24-bit BGR, or through the masks, and written to the output row it belongs to, with
// bottom-up files flipped. Header is filled by the first two steps and read by the last.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

// Reads little-endian, as every BMP field is stored, with no bounds check of its own; each caller
// checks the span first.
uint32_t u32(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

uint16_t u16(std::string_view bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// Scales one mask's field to 0–255. For the 5-bit mask 0x7C00, shift is 10 and top is 31, so a
// field of 31 gives 255 and a field of 16 gives 16*255/31 = 131.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t top = 0; // the largest value the mask holds
    explicit Channel(uint32_t m = 0)
        : mask(m)
        , shift(m ? std::countr_zero(m) : 0)
        , top(uint64_t { m } >> shift)
    {
    }
    // A zero mask means the channel is not stored, so absent is returned (decode_bmp passes 0 for
    // colours and 255 for alpha). A nonzero mask always has a nonzero top, so the division below
    // never divides by zero.
    uint8_t of(uint32_t pixel, uint8_t absent) const
    {
        if (!mask)
            return absent;
        return static_cast<uint8_t>(uint64_t { (pixel & mask) >> shift } * 255 / top);
    }
};

// Holds the fields of both headers plus the masks that read_masks adds. height is always positive,
// and top_down gives the row order.
struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    bool top_down = false;
    uint16_t bits = 0;
    uint32_t compression = kRgb;
    uint32_t header_size = 0;
    uint32_t colours_used = 0;
    uint32_t pixel_offset = 0;
    Channel red, green, blue, alpha;
};

Error damaged(const char* what)
{
    return Error(std::string("damaged BMP picture: ") + what);
}

// Only the 12-byte core header and the 40-, 52-, 56-, 108- and 124-byte info headers are
// understood. The core header has unsigned 16-bit sizes and no compression field, so it stays kRgb
// and bottom-up.
Result<Header> read_header(std::string_view bytes)
{
    // 26 bytes cover the file header and the core header, so every offset read before the size
    // branch is in range.
    if (bytes.size() < 26 || !bytes.starts_with("BM"))
        return damaged("too short");
    Header header;
    header.pixel_offset = u32(bytes, 10);
    header.header_size = u32(bytes, 14);
    if (header.header_size == 12) {
        header.width = u16(bytes, 18);
        header.height = u16(bytes, 20);
        header.bits = u16(bytes, 24);
    } else if (header.header_size == 40 || header.header_size == 52 || header.header_size == 56
        || header.header_size == 108 || header.header_size == 124) {
        // The whole info header must be present, since colours_used at offset 46 and the later
        // fields are read from it.
        if (bytes.size() < 14 + static_cast<size_t>(header.header_size))
            return damaged("too short");
        int32_t width = static_cast<int32_t>(u32(bytes, 18));
        int32_t height = static_cast<int32_t>(u32(bytes, 22));
        // A negative height marks rows stored top-down. INT32_MIN is refused because its negation
        // does not fit.
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return damaged("no size");
        header.width = static_cast<uint32_t>(width);
        header.top_down = height < 0;
        header.height = static_cast<uint32_t>(height < 0 ? -height : height);
        header.bits = u16(bytes, 28);
        header.compression = u32(bytes, 30);
        header.colours_used = u32(bytes, 46);
    } else {
        return Error("unsupported BMP picture");
    }
    if (header.width == 0 || header.height == 0)
        return damaged("no size");
    return header;
}

// The colour masks, and where the palette begins.
Result<size_t> read_masks(std::string_view bytes, Header& header)
{
    size_t after_header = 14 + static_cast<size_t>(header.header_size);
    bool fields = header.compression == kBitFields || header.compression == kAlphaBitFields;
    if (header.compression != kRgb && !fields)
        return Error("unsupported BMP picture (compressed)");
    if (fields) {
        if (header.bits != 16 && header.bits != 32)
            return damaged("bit fields need 16 or 32 bits");
        // A 40-byte header is followed by the masks; longer ones hold them.
        size_t at = header.header_size == 40 ? after_header : 14 + 40;
        // The alpha mask is read for alpha bit fields, or when the header is 56 bytes or more and
        // so has room for a fourth mask.
        size_t count = header.compression == kAlphaBitFields || header.header_size >= 56 ? 4 : 3;
        if (bytes.size() < at + 4 * count)
            return damaged("too short");
        header.red = Channel(u32(bytes, at));
        header.green = Channel(u32(bytes, at + 4));
        header.blue = Channel(u32(bytes, at + 8));
        if (count == 4)
            header.alpha = Channel(u32(bytes, at + 12));
        // Only a 40-byte header's masks sit between the header and the palette, so only then does
        // the palette start past them.
        if (header.header_size == 40)
            after_header += 4 * count;
    } else if (header.bits == 16) {
        header.red = Channel(0x7C00);
        header.green = Channel(0x03E0);
        header.blue = Channel(0x001F);
    } else if (header.bits == 32) {
        header.red = Channel(0x00FF0000);
        header.green = Channel(0x0000FF00);
        header.blue = Channel(0x000000FF);
        header.alpha = Channel(0xFF000000);
    }
    return after_header;
}

} // namespace

// Only the header is read, so a size is reported even for bitmaps that decode_bmp would refuse for
// compression or bit depth.
Result<Size> bmp_size(std::string_view bytes)
{
    Header header = TRY(read_header(bytes));
    return Size { header.width, header.height };
}

Result<Pixels> decode_bmp(std::string_view bytes, uint64_t max_pixels)
{
    Header header = TRY(read_header(bytes));
    // The size is checked before read_masks runs and before anything is allocated.
    if (!fits(header.width, header.height, max_pixels))
        return Error(kTooLarge);
    size_t palette_at = TRY(read_masks(bytes, header));
    uint16_t bits = header.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Error("unsupported BMP picture (bit depth)");

    std::vector<uint8_t> palette; // BGRA, 4 bytes an entry
    if (bits <= 8) {
        // The core header's palette holds 3-byte BGR entries; the other headers use 4-byte entries
        // whose fourth byte is ignored.
        size_t entry_size = header.header_size == 12 ? 3 : 4;
        // For example, with 8 bits, colours_used 0, palette_at 54 and pixel_offset 1078, count
        // starts at 256 and room is (1078-54)/4 = 256.
        uint64_t count = header.colours_used ? header.colours_used : (uint64_t { 1 } << bits);
        count = std::min<uint64_t>(count, uint64_t { 1 } << bits);
        // Writers often leave out entries no pixel uses: the palette is what
        // lies between the header and the pixels (missing entries are black).
        uint64_t room = header.pixel_offset > palette_at ? (header.pixel_offset - palette_at) / entry_size : 0;
        count = std::min(count, room);
        if (palette_at + count * entry_size > bytes.size())
            return damaged("palette beyond the end");
        palette.resize(count * 4);
        for (size_t i = 0; i < count; ++i) {
            for (size_t c = 0; c < 3; ++c)
                palette[i * 4 + c] = static_cast<uint8_t>(bytes[palette_at + i * entry_size + c]);
            palette[i * 4 + 3] = 255;
        }
    }

    // Rows are padded to 4 bytes: 3 pixels at 24 bits make 72 bits, and (72+31)/32*4 = 12 bytes.
    uint64_t stride = (uint64_t { header.width } * bits + 31) / 32 * 4;
    // Comparing against the bytes left after pixel_offset, rather than adding to pixel_offset,
    // keeps the sum from wrapping.
    if (header.pixel_offset > bytes.size() || stride * header.height > bytes.size() - header.pixel_offset)
        return damaged("pixels beyond the end");

    Pixels pixels { header.width, header.height, {} };
    pixels.rgba.resize(static_cast<size_t>(header.width) * header.height * 4);
    bool any_alpha = false;
    for (uint32_t row = 0; row < header.height; ++row) {
        const auto* source
            = reinterpret_cast<const uint8_t*>(bytes.data()) + header.pixel_offset + static_cast<size_t>(row * stride);
        // Bottom-up files store the last output row first.
        uint32_t y = header.top_down ? row : header.height - 1 - row;
        uint8_t* out = &pixels.rgba[static_cast<size_t>(y) * header.width * 4];
        for (uint32_t x = 0; x < header.width; ++x, out += 4) {
            if (bits <= 8) {
                uint32_t per_byte = 8 / bits;
                uint32_t byte = source[x / per_byte];
                // Indices are packed from the high bits. At 4 bits, x = 0 shifts by 4 and x = 1
                // shifts by 0, which takes the low nibble.
                uint32_t index = (byte >> (8 - bits * (x % per_byte + 1))) & ((1u << bits) - 1);
                if (index * 4 < palette.size()) {
                    // The palette is kept in BGRA order, so each entry is reversed into RGB here.
                    out[0] = palette[index * 4 + 2];
                    out[1] = palette[index * 4 + 1];
                    out[2] = palette[index * 4];
                } else {
                    out[0] = out[1] = out[2] = 0;
                }
                out[3] = 255;
                continue;
            }
            if (bits == 24) {
                out[0] = source[x * 3 + 2];
                out[1] = source[x * 3 + 1];
                out[2] = source[x * 3];
                out[3] = 255;
                continue;
            }
            // The view spans just this row, so u16 and u32 read little-endian values inside it.
            uint32_t pixel = bits == 16 ? u16(std::string_view(reinterpret_cast<const char*>(source), stride), x * 2)
                                        : u32(std::string_view(reinterpret_cast<const char*>(source), stride), x * 4);
            out[0] = header.red.of(pixel, 0);
            out[1] = header.green.of(pixel, 0);
            out[2] = header.blue.of(pixel, 0);
            out[3] = header.alpha.of(pixel, 255);
            // Records whether any pixel has nonzero alpha, for the all-zero check after the loop.
            any_alpha = any_alpha || out[3] != 0;
        }
    }
    // Many writers leave the fourth byte 0 everywhere: such a bitmap is opaque.
    if (!any_alpha && header.alpha.mask)
        for (size_t i = 3; i < pixels.rgba.size(); i += 4)
            pixels.rgba[i] = 255;
    return pixels;
}

} // namespace tn::picture::detail
