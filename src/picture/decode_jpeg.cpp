// JPEG through libjpeg-turbo. Its errors unwind through longjmp to the one
// frame here that owns nothing but the decompressor; the size is checked
// after the header and before decompression starts, and a progressive
// picture may not run through more scans than any real one has.

#include "src/picture/decoders.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace tn::picture::detail {

namespace {

// Real pictures use tens of scans; a crafted one can ask for thousands,
// each a pass over the whole coefficient buffer.
constexpr int kMaxScans = 500;

struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void fail(j_common_ptr info)
{
    auto* failure = reinterpret_cast<Failure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->jump, 1);
}

void quiet(j_common_ptr, int)
{
}

void count_scans(j_common_ptr info)
{
    if (info->is_decompressor) {
        auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
        if (decompress->input_scan_number > kMaxScans) {
            auto* failure = reinterpret_cast<Failure*>(info->err);
            std::snprintf(failure->message, sizeof failure->message, "too many scans");
            std::longjmp(failure->jump, 1);
        }
    }
}

struct Decompressor {
    jpeg_decompress_struct info {};
    Failure failure {};
    jpeg_progress_mgr progress {};
    Decompressor()
    {
        info.err = jpeg_std_error(&failure.manager);
        failure.manager.error_exit = fail;
        failure.manager.emit_message = quiet;
        failure.message[0] = '\0';
        progress.progress_monitor = count_scans;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

Error damaged(const Decompressor& jpeg)
{
    return Error(std::string("damaged JPEG picture: ") + jpeg.failure.message);
}

// Adobe writes CMYK inverted; the usual conversion for display.
void cmyk_to_rgba(const uint8_t* cmyk, uint8_t* rgba, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        unsigned k = cmyk[i * 4 + 3];
        rgba[i * 4] = static_cast<uint8_t>(cmyk[i * 4] * k / 255);
        rgba[i * 4 + 1] = static_cast<uint8_t>(cmyk[i * 4 + 1] * k / 255);
        rgba[i * 4 + 2] = static_cast<uint8_t>(cmyk[i * 4 + 2] * k / 255);
        rgba[i * 4 + 3] = 255;
    }
}

// Everything that can longjmp happens in these two functions, which hold no
// object with a destructor of its own.
bool read_header(Decompressor& jpeg, std::string_view bytes)
{
    if (setjmp(jpeg.failure.jump))
        return false;
    jpeg_create_decompress(&jpeg.info);
    jpeg.info.progress = &jpeg.progress;
    jpeg_mem_src(&jpeg.info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&jpeg.info, TRUE);
    return true;
}

bool read_rows(Decompressor& jpeg, uint8_t* out, size_t stride)
{
    if (setjmp(jpeg.failure.jump))
        return false;
    jpeg_start_decompress(&jpeg.info);
    while (jpeg.info.output_scanline < jpeg.info.output_height) {
        JSAMPROW row = out + static_cast<size_t>(jpeg.info.output_scanline) * stride;
        jpeg_read_scanlines(&jpeg.info, &row, 1);
    }
    jpeg_finish_decompress(&jpeg.info);
    return true;
}

} // namespace

Result<Size> jpeg_size(std::string_view bytes)
{
    Decompressor jpeg;
    if (!read_header(jpeg, bytes))
        return damaged(jpeg);
    return Size { jpeg.info.image_width, jpeg.info.image_height };
}

Result<Pixels> decode_jpeg(std::string_view bytes, uint64_t max_pixels)
{
    Decompressor jpeg;
    if (!read_header(jpeg, bytes))
        return damaged(jpeg);
    if (!fits(jpeg.info.image_width, jpeg.info.image_height, max_pixels))
        return Error(kTooLarge);
    bool cmyk = jpeg.info.jpeg_color_space == JCS_CMYK || jpeg.info.jpeg_color_space == JCS_YCCK;
    jpeg.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    Pixels pixels { jpeg.info.image_width, jpeg.info.image_height, {} };
    size_t count = static_cast<size_t>(pixels.width) * pixels.height;
    pixels.rgba.resize(count * 4);
    if (!read_rows(jpeg, pixels.rgba.data(), static_cast<size_t>(pixels.width) * 4))
        return damaged(jpeg);
    if (cmyk)
        cmyk_to_rgba(pixels.rgba.data(), pixels.rgba.data(), count);
    return pixels;
}

} // namespace tn::picture::detail
