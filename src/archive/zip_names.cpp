/*
 * Turns raw ZIP entry names into UTF-8 and minizip status codes into readable messages for the
 * rest of the archive code.
 */
#include "src/archive/zip_reader.h"

#include "records/text/utf8.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace tn::archive {

namespace {

// Indexed by the byte minus 0x80, one UTF-16 unit for each high byte.
constexpr char16_t kCp437High[128] = {
#include "src/archive/cp437_table.inc"
};

} // namespace

std::string decode_entry_name(std::string_view raw)
{
    // A name that is valid UTF-8 is kept byte for byte; otherwise each byte is read alone, so "a"
    // then 0x81 becomes 'a' then kCp437High[1].
    if (text::is_valid_utf8(raw))
        return std::string(raw);
    std::string out;
    for (unsigned char byte : raw)
        text::append_utf8(out, byte < 0x80 ? char32_t(byte) : char32_t(kCp437High[byte - 0x80]));
    return out;
}

std::string zip_error_text(int code)
{
    switch (code) {
    case UNZ_END_OF_LIST_OF_FILE:
        return "no such entry in the archive";
    case UNZ_ERRNO:
        return "input/output error while reading the archive";
    case UNZ_PARAMERROR:
        return "invalid parameter";
    case UNZ_BADZIPFILE:
        return "invalid Zip archive: no valid central directory";
    case UNZ_INTERNALERROR:
        return "internal error of the ZIP reader";
    case UNZ_CRCERROR:
        return "invalid checksum";
    case Z_DATA_ERROR:
        return "corrupt deflate stream";
    case Z_MEM_ERROR:
        return "out of memory";
    case Z_BUF_ERROR:
        return "truncated entry data";
    default:
        // Unlisted codes keep their number: 42 gives "ZIP error 42".
        return "ZIP error " + std::to_string(code);
    }
}

} // namespace tn::archive
