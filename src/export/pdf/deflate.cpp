#include "src/export/pdf/deflate.h"

#include <libdeflate.h>

#include <memory>

namespace tn::pdf {

namespace {

// Level 6 of libdeflate writes smaller streams than zlib's level 6 in a
// fraction of its time (bench/peers, page pictures of a lecture).
constexpr int kLevel = 6;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// One compressor per thread: its tables are large and reused call to call.
libdeflate_compressor* compressor()
{
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> owned(libdeflate_alloc_compressor(kLevel));
    return owned.get();
}

} // namespace

std::string deflate_bytes(std::string_view data)
{
    platform::PageBuffer scratch;
    return deflate_bytes(data, scratch);
}

std::string deflate_bytes(std::string_view data, platform::PageBuffer& scratch)
{
    libdeflate_compressor* deflater = compressor();
    if (!deflater)
        return {};
    // Mapped, not filled: the bound is far above what pictures need, and
    // pages never written never become resident.
    size_t bound = libdeflate_zlib_compress_bound(deflater, data.size());
    if (scratch.size() < bound)
        scratch = platform::PageBuffer(bound);
    size_t size = libdeflate_zlib_compress(deflater, data.data(), data.size(), scratch.data(), bound);
    if (size == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(scratch.data()), size);
}

} // namespace tn::pdf
