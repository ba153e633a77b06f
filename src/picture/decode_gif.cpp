// GIF through giflib's record reader: the logical screen's size is checked
// before anything is allocated for it, only the first frame is decoded (line
// by line, so an animation's other frames are never held), and the frame is
// clipped to the screen.

#include "src/picture/decoders.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>

namespace tn::picture::detail {

namespace {

// Decodes a GIF's first frame into an RGBA buffer the size of the logical screen. Gif owns
// giflib's handle: it opens the handle over a Source whose position read_bytes advances as giflib
// asks for bytes, and closes it on destruction. decode_gif walks the records in order. Each
// extension passes through skip_extension, which keeps the latest transparent index, and the first
// image descriptor zeroes the buffer and hands it to read_frame, which writes each decoded line's
// opaque pixels. Pixels the frame leaves out or marks transparent stay all zero.
struct Source {
    std::string_view bytes;
    size_t position = 0;
};

// This is giflib's input callback. Near the end it copies fewer bytes than asked and returns that
// count, a negative length copies nothing, and position never passes the end.
int read_bytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<Source*>(gif->UserData);
    size_t count = std::min<size_t>(static_cast<size_t>(std::max(length, 0)), source->bytes.size() - source->position);
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

struct Gif {
    Source source;
    GifFileType* file = nullptr;
    int error = 0;
    // source is declared before file, so it already exists when DGifOpen keeps its address.
    explicit Gif(std::string_view bytes)
        : source { bytes, 0 }
    {
        file = DGifOpen(&source, read_bytes, &error);
    }
    ~Gif()
    {
        if (file)
            DGifCloseFile(file, &error);
    }
    // A copy would share the handle that the destructor closes.
    Gif(const Gif&) = delete;
    Gif& operator=(const Gif&) = delete;
    Error damaged() const
    {
        // Before DGifOpen succeeds, only the error code it reported is set; after that, the
        // handle's own error is used.
        const char* text = GifErrorString(file ? file->Error : error);
        return Error(std::string("damaged GIF picture: ") + (text ? text : "unknown error"));
    }
};

// The first frame's transparent colour index, from the graphics control
// extensions before it.
Result<int> skip_extension(Gif& gif, int transparent)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.file, &code, &block) == GIF_ERROR)
        return gif.damaged();
    // block[0] is the sub-block's length, and a graphics control block needs 4 bytes. A later
    // control block replaces the index an earlier one gave.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control {};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent = control.TransparentColor;
    }
    // Every remaining sub-block is read until giflib returns none, which leaves the reader at the
    // next record.
    while (block) {
        if (DGifGetExtensionNext(gif.file, &block) == GIF_ERROR)
            return gif.damaged();
    }
    return transparent;
}

Result<void> read_frame(Gif& gif, Pixels& pixels, int transparent, uint64_t max_pixels)
{
    if (DGifGetImageDesc(gif.file) == GIF_ERROR)
        return gif.damaged();
    const GifImageDesc& frame = gif.file->Image;
    // A frame's own colour table takes precedence over the screen's.
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif.file->SColorMap;
    if (!colours || frame.Width <= 0 || frame.Height <= 0)
        return Error("damaged GIF picture: no colours or an empty frame");
    // Every line of a frame is decoded, also those outside the screen.
    if (!fits(static_cast<uint64_t>(frame.Width), static_cast<uint64_t>(frame.Height), max_pixels))
        return Error(kTooLarge);
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    // Writes one decoded line at its place on the screen. Lines or columns off the screen,
    // transparent indices and indices past the colour table all leave the zeroed pixel untouched.
    auto put_row = [&](int row) {
        int y = frame.Top + row;
        if (y < 0 || static_cast<uint32_t>(y) >= pixels.height)
            return;
        for (int x = 0; x < frame.Width; ++x) {
            int column = frame.Left + x;
            int index = line[static_cast<size_t>(x)];
            if (column < 0 || static_cast<uint32_t>(column) >= pixels.width || index == transparent
                || index >= colours->ColorCount)
                continue;
            uint8_t* pixel = &pixels.rgba[(static_cast<size_t>(y) * pixels.width + static_cast<size_t>(column)) * 4];
            const GifColorType& colour = colours->Colors[index];
            pixel[0] = colour.Red;
            pixel[1] = colour.Green;
            pixel[2] = colour.Blue;
            pixel[3] = 255;
        }
    };
    // Interlaced lines arrive in four passes. For a height of 10 the order is 0 and 8, then 4,
    // then 2 and 6, then 1, 3, 5, 7 and 9.
    if (frame.Interlace) {
        static constexpr int kStart[] = { 0, 4, 2, 1 };
        static constexpr int kStep[] = { 8, 8, 4, 2 };
        for (int pass = 0; pass < 4; ++pass) {
            for (int row = kStart[pass]; row < frame.Height; row += kStep[pass]) {
                if (DGifGetLine(gif.file, line.data(), frame.Width) == GIF_ERROR)
                    return gif.damaged();
                put_row(row);
            }
        }
    } else {
        for (int row = 0; row < frame.Height; ++row) {
            if (DGifGetLine(gif.file, line.data(), frame.Width) == GIF_ERROR)
                return gif.damaged();
            put_row(row);
        }
    }
    return {};
}

} // namespace

Result<Size> gif_size(std::string_view bytes)
{
    Gif gif(bytes);
    if (!gif.file)
        return gif.damaged();
    // The screen size comes from the descriptor that DGifOpen has already parsed.
    return Size { static_cast<uint32_t>(gif.file->SWidth), static_cast<uint32_t>(gif.file->SHeight) };
}

Result<Pixels> decode_gif(std::string_view bytes, uint64_t max_pixels)
{
    Gif gif(bytes);
    if (!gif.file)
        return gif.damaged();
    if (gif.file->SWidth <= 0 || gif.file->SHeight <= 0
        || !fits(static_cast<uint64_t>(gif.file->SWidth), static_cast<uint64_t>(gif.file->SHeight), max_pixels))
        return Error(kTooLarge);
    Pixels pixels { static_cast<uint32_t>(gif.file->SWidth), static_cast<uint32_t>(gif.file->SHeight), {} };
    int transparent = NO_TRANSPARENT_COLOR;
    // Record types other than these three are passed over.
    while (true) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.file, &record) == GIF_ERROR)
            return gif.damaged();
        if (record == EXTENSION_RECORD_TYPE) {
            transparent = TRY(skip_extension(gif, transparent));
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            // The buffer is allocated only here, once a frame exists, and zero means transparent
            // black.
            pixels.rgba.assign(static_cast<size_t>(pixels.width) * pixels.height * 4, 0);
            TRY(read_frame(gif, pixels, transparent, max_pixels));
            return pixels;
        } else if (record == TERMINATE_RECORD_TYPE) {
            return Error("damaged GIF picture: no frame");
        }
    }
}

} // namespace tn::picture::detail
