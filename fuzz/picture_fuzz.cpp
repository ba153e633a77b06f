// The picture sniffer, the header sizes and the decoders behind them, and
// the clipboard's bitmap conversion.

#include "fuzz_support.h"
#include "src/attachments/clipboard_png.h"
#include "src/picture/picture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tn;
    std::string_view bytes = fuzzing::as_text(data, size);
    (void)picture::read_size(bytes);
    // Small enough that a claimed size near the limit stays cheap to decode
    // (the limit itself is tested, not fuzzed), so more inputs are tried.
    auto pixels = picture::decode_rgba(bytes, 1 << 18);
    if (pixels && pixels.value().rgba.size() != static_cast<size_t>(pixels.value().width) * pixels.value().height * 4)
        std::abort();
    if (picture::sniff(bytes) == picture::Format::Bmp)
        (void)attachments::png_from_bmp(bytes);
    else if (size >= 40)
        (void)attachments::png_from_dib(bytes);
    return 0;
}
