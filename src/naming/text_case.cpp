/*
 * Turns bytes and paths into valid UTF-8 by replacing each undecodable byte with U+FFFD. It
 * lower-cases text through ICU only after that repair, and formats fresh random UUIDs with
 * libuuid.
 */
#include "src/naming/text_case.h"

#include "records/text/utf8.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <uuid/uuid.h>

namespace tn::naming {

std::string lossy_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0;
    while (i < bytes.size()) {
        // ASCII bytes skip the decoder, and a zero length marks a byte that starts no valid
        // sequence; for "a", 0xFF, "b" the output is "a", U+FFFD, "b".
        size_t length = p[i] < 0x80 ? 1 : text::utf8_sequence(p + i, bytes.size() - i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

std::string lossy_text(const std::filesystem::path& path)
{
    return lossy_utf8(path.native());
}

std::string unicode_lower(std::string_view text)
{
    std::string valid = lossy_utf8(text);
    icu::UnicodeString unicode
        = icu::UnicodeString::fromUTF8(icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string new_uuid_text()
{
    uuid_t id;
    uuid_generate_random(id);
    // Room for the 36 characters of a hyphenated UUID plus the terminating NUL.
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

} // namespace tn::naming
