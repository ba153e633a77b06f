/*
 * Turns a name given by a note into one file name for opening a medium's copy. The bytes are
 * decoded to code points, cut to the last path component, and stripped of characters not allowed
 * in names. The result is then trimmed, guarded against reserved device names and the empty name,
 * shortened, and encoded back to UTF-8. is_runnable_name checks a final name's extension against a
 * fixed list of program and script extensions.
 */
#include "src/attachments/open_name.h"

#include "records/text/ascii.h"
#include "records/text/utf8.h"
#include "records/text/white_space.h"

namespace tn::attachments {

namespace {

// Decodes leniently. An unknown lead byte, a sequence running past the end or a bad continuation
// byte each become U+FFFD, and only one byte is skipped, so the next byte is tried as a new start.
std::u32string decode_utf8(std::string_view text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<uint8_t>(text[i]);
        // Length from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
        // 11110xxx gives 4; a stray continuation byte or 0xF8 and above gives 0.
        size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // 0x7F >> length keeps the lead byte's payload bits. For C3 A9 it gives 0xC3 & 0x1F =
        // 0x03, and then (0x03 << 6) | 0x29 = 0xE9.
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<uint8_t>(text[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        out += valid ? code : U'\uFFFD';
        i += valid ? length : 1;
    }
    return out;
}

std::string encode_utf8(std::u32string_view scalars)
{
    std::string out;
    for (char32_t c : scalars)
        text::append_utf8(out, c);
    return out;
}

std::u32string trim(std::u32string text)
{
    size_t start = 0;
    while (start < text.size() && text::is_white_space(text[start]))
        ++start;
    size_t end = text.size();
    while (end > start && text::is_white_space(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

char32_t ascii_upper(char32_t c)
{
    return (c >= U'a' && c <= U'z') ? c - 32 : c;
}

// Compared after ASCII upper-casing, so "con" and "Con" both match. COM or LPT with any fourth
// character, such as COM1 or LPTX, also counts.
bool is_reserved_stem(std::u32string_view stem)
{
    std::u32string upper;
    for (char32_t c : stem)
        upper += ascii_upper(c);
    if (upper == U"CON" || upper == U"PRN" || upper == U"AUX" || upper == U"NUL")
        return true;
    return upper.size() == 4 && (upper.starts_with(U"COM") || upper.starts_with(U"LPT"));
}

// The text after the last "." of a file name; none for ".hidden".
std::u32string extension_of(std::u32string_view name)
{
    size_t dot = name.rfind(U'.');
    if (dot == std::u32string_view::npos || dot == 0)
        return {};
    return std::u32string(name.substr(dot + 1));
}

} // namespace

std::string open_file_name(std::string_view given)
{
    std::u32string name = decode_utf8(given);
    // Both separators are cut, so "a/b\c.txt" keeps "c.txt".
    if (size_t slash = name.find_last_of(U"/\\"); slash != std::u32string::npos)
        name = name.substr(slash + 1);
    static constexpr std::u32string_view forbidden = U"<>:\"/\\|?*";
    for (char32_t& c : name)
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || forbidden.find(c) != std::u32string_view::npos)
            c = U'_';
    name = trim(std::move(name));
    // Runs after trimming. "a. ." loses its dot, space and dot and becomes "a".
    while (!name.empty() && (name.back() == U'.' || name.back() == U' '))
        name.pop_back();

    // The stem is everything before the first dot, so "nul.tar.gz" tests "nul" and counts as
    // reserved.
    std::u32string_view stem = std::u32string_view(name).substr(0, name.find(U'.'));
    if (name.empty() || is_reserved_stem(stem))
        name = trim(U"file " + name);

    // Names over 120 code points keep their first 100. The extension is put back only when it is
    // non-empty and at most 12 UTF-8 bytes, after white space at the cut is dropped. A
    // 150-character name ending in ".pdf" becomes 100 characters plus ".pdf".
    if (name.size() > 120) {
        std::u32string extension = extension_of(name);
        std::u32string shortened = name.substr(0, 100);
        if (!extension.empty() && encode_utf8(extension).size() <= 12) {
            while (!shortened.empty() && text::is_white_space(shortened.back()))
                shortened.pop_back();
            shortened += U"." + extension;
        }
        name = std::move(shortened);
    }
    return encode_utf8(name);
}

// The extension after the last dot is lower-cased, so "setup.EXE" matches "exe". A name with no
// dot, or with only a leading dot such as ".bashrc", is not runnable.
bool is_runnable_name(std::string_view file_name)
{
    // The desktop's own launchers and interpreters come first; the rest are
    // the programs and scripts of other systems that a handler might run.
    static constexpr std::string_view runnable[] = { "desktop", "sh", "bash", "zsh", "ksh", "csh", "py", "pl", "rb",
        "appimage", "run", "deb", "rpm", "snap", "flatpakref", "js", "exe", "msi", "bat", "cmd", "com", "scr", "pif",
        "ps1", "vbs", "vbe", "jse", "wsf", "wsh", "hta", "lnk", "url", "reg", "cpl", "msc", "jar", "inf", "msix",
        "appx", "psm1", "gadget", "application" };
    size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    std::string extension = text::ascii_lower(file_name.substr(dot + 1));
    for (std::string_view entry : runnable)
        if (entry == extension)
            return true;
    return false;
}

} // namespace tn::attachments
