/*
 * Turns note titles into file names and picks free names in a folder. clean_file_name removes
 * refused characters, caps the length and guards reserved device names. unique_file_name,
 * untitled_name and free_copy_name then try numbered variants against what is on disk. Other
 * helpers build a dated title from a strftime format, match the "Untitled N" pattern, reduce a
 * name to its base for pairing exercise and tutorial notes, and compare, cut or filter names. None
 * of these functions creates the file it names.
 */
#include "src/naming/note_naming.h"

#include "src/naming/text_case.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <clocale>
#include <ctime>
#include <locale.h>
#include <system_error>

namespace tn::naming {

namespace fs = std::filesystem;

namespace {

// 120 is a byte limit on the stem; numbered names run from 2 to 9999 and copy labels from 1 to
// 999.
constexpr size_t kMaxStemBytes = 120;
constexpr int kMaxNumbered = 9999;
constexpr int kMaxCopyNumber = 999;

bool is_dropped(char c)
{
    // These characters are removed rather than replaced, so "a/b: c" becomes "ab c".
    switch (c) {
    case '\0':
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
        return true;
    default:
        return false;
    }
}

void trim_dots_and_spaces(std::string& text)
{
    // Only the end is trimmed: "..a.. " becomes "..a".
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
}

// Cuts at a character boundary at or before `limit` bytes.
void cut_utf8(std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return;
    size_t end = limit;
    // Steps back over continuation bytes (10xxxxxx) to a lead byte. If a three-byte character
    // fills bytes 119 to 121 and the limit is 120, bytes 0 to 118 are kept.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

bool is_reserved(std::string_view stem)
{
    // Case is folded only for ASCII, and only whole names match, so "con" and "lpt3" are reserved
    // but "CON.txt" and "COM0" are not.
    std::string upper(stem);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (upper.size() == 3)
        return upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL";
    if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")))
        return upper[3] >= '1' && upper[3] <= '9';
    return false;
}

bool exists_here(const fs::path& path)
{
    // Any failure (nothing there, or a name that cannot be examined) counts
    // as free; a dangling link is still an entry and so is taken.
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    return !error && status.type() != fs::file_type::not_found;
}

// strftime reports no failure, so a format is checked against what this
// formatter renders before it is used.
bool format_is_renderable(std::string_view format)
{
    // Any conversion letter outside this list, E or O modifiers included, or a lone "%" at the end
    // rejects the whole format; "%%" passes as a literal percent.
    static constexpr std::string_view known = "aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%";
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 >= format.size() || known.find(format[i + 1]) == std::string_view::npos)
            return false;
        // Skips the conversion letter, so "%%Y" reads as a literal "%" followed by "Y".
        ++i;
    }
    return true;
}

std::string render_date(std::string_view format, const std::tm& time)
{
    // A C locale made once, so month and day names do not follow the user's locale.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::string pattern(format);
    std::array<char, 512> buffer {};
    // strftime_l returns 0 when the result does not fit in 512 bytes, which gives an empty string;
    // today_title_at treats that as blank and falls back.
    size_t length = strftime_l(buffer.data(), buffer.size(), pattern.c_str(), &time, c_locale);
    return std::string(buffer.data(), length);
}

bool is_blank(std::string_view text)
{
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string trim(std::string_view text)
{
    // White space by Unicode's rules would need ICU; names only ever carry
    // ASCII white space and the no-break space at their ends.
    auto is_space_at = [&](size_t i, bool from_end) -> size_t {
        if (!from_end) {
            // At the front this matches one isspace byte or the two-byte no-break space C2 A0;
            // from the end it looks at the bytes just before i.
            if (std::isspace(static_cast<unsigned char>(text[i])))
                return 1;
            if (text.substr(i).starts_with("\xC2\xA0"))
                return 2;
        } else {
            if (std::isspace(static_cast<unsigned char>(text[i - 1])))
                return 1;
            if (i >= 2 && text.substr(i - 2, 2) == "\xC2\xA0")
                return 2;
        }
        return 0;
    };
    size_t begin = 0, end = text.size();
    while (begin < end) {
        size_t n = is_space_at(begin, false);
        if (!n)
            break;
        begin += n;
    }
    while (end > begin) {
        size_t n = is_space_at(end, true);
        if (!n)
            break;
        end -= n;
    }
    return std::string(text.substr(begin, end - begin));
}

} // namespace

std::string clean_file_name(std::string_view title)
{
    std::string text;
    text.reserve(title.size());
    for (char c : title)
        if (!is_dropped(c))
            text += c;
    trim_dots_and_spaces(text);
    if (text.empty())
        return "Untitled";
    // Cutting can expose new trailing dots or spaces, so the trim runs again, and a stem made only
    // of them becomes "Untitled".
    if (text.size() > kMaxStemBytes) {
        cut_utf8(text, kMaxStemBytes);
        trim_dots_and_spaces(text);
        if (text.empty())
            return "Untitled";
    }
    // "NUL" becomes "_NUL".
    if (is_reserved(text))
        return "_" + text;
    return text;
}

fs::path unique_file_name(const fs::path& folder, std::string_view title)
{
    std::string stem = clean_file_name(title);
    fs::path candidate = folder / (stem + ".note");
    // Tries "stem.note", then "stem (2).note" up to "stem (9999).note"; the UUID name at the end
    // is returned without checking the disk.
    if (!exists_here(candidate))
        return candidate;
    for (int n = 2; n <= kMaxNumbered; ++n) {
        candidate = folder / (stem + " (" + std::to_string(n) + ").note");
        if (!exists_here(candidate))
            return candidate;
    }
    return folder / (stem + "-" + new_uuid_text() + ".note");
}

fs::path untitled_name(const fs::path& folder)
{
    fs::path candidate = folder / "Untitled.note";
    if (!exists_here(candidate))
        return candidate;
    // Numbered as "Untitled 2" with no brackets, so is_untitled_name recognises these names.
    for (int n = 2; n <= kMaxNumbered; ++n) {
        candidate = folder / ("Untitled " + std::to_string(n) + ".note");
        if (!exists_here(candidate))
            return candidate;
    }
    return folder / ("Untitled " + new_uuid_text() + ".note");
}

std::optional<fs::path> free_copy_name(const fs::path& file, std::string_view label)
{
    // The file's own bytes, so the copy sorts and reads as the original does.
    const std::string stem = file.stem().native();
    const std::string extension = file.extension().native();
    for (int n = 1; n <= kMaxCopyNumber; ++n) {
        // With label "copy": "a (copy).txt", then "a (copy 2).txt" up to 999, and nothing once all
        // of them are taken.
        std::string suffix = " (" + std::string(label) + (n == 1 ? std::string() : " " + std::to_string(n)) + ")";
        fs::path candidate = file.parent_path() / (stem + suffix + extension);
        if (!exists_here(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool is_untitled_name(std::string_view stem)
{
    if (stem == "Untitled")
        return true;
    if (!stem.starts_with("Untitled "))
        return false;
    // 9 is the length of "Untitled ". An optional "+" and one or more digits up to 4294967295
    // follow, so "Untitled 007" matches and "Untitled -1" does not.
    std::string_view number = stem.substr(9);
    if (number.starts_with('+'))
        number.remove_prefix(1);
    if (number.empty())
        return false;
    uint64_t value = 0;
    for (char c : number) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked at each digit, so a long run of digits stops before the value can overflow.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    return true;
}

std::string today_title_at(std::string_view suffix, const std::optional<std::string>& format, const std::tm& local_time)
{
    std::string rendered;
    // A format that is missing, blank, uses an unknown conversion or renders blank falls back to
    // "%Y-%m-%d". The result is then cleaned as a file name, so a format with slashes loses them.
    if (format && !is_blank(*format) && format_is_renderable(*format)) {
        rendered = render_date(*format, local_time);
        if (is_blank(rendered))
            rendered.clear();
    }
    if (rendered.empty())
        rendered = render_date("%Y-%m-%d", local_time);
    std::string date = clean_file_name(rendered);
    if (suffix.empty())
        return date;
    return date + " " + std::string(suffix);
}

std::string today_title(std::string_view suffix, const std::optional<std::string>& format)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return today_title_at(suffix, format, local);
}

std::string companion_base_name(std::string_view name)
{
    // The name is trimmed and lower-cased, then one trailing suffix is removed: a hyphen or en
    // dash with "exercise(s)" or "tutorial(s)". "Algebra – Exercises" becomes "algebra".
    std::string text = unicode_lower(trim(name));
    static constexpr std::array<std::string_view, 8> suffixes = {
        " - exercise",
        " \xE2\x80\x93 exercise",
        " - exercises",
        " \xE2\x80\x93 exercises",
        " - tutorial",
        " \xE2\x80\x93 tutorial",
        " - tutorials",
        " \xE2\x80\x93 tutorials",
    };
    for (std::string_view suffix : suffixes) {
        if (text.size() >= suffix.size() && std::string_view(text).ends_with(suffix))
            return trim(std::string_view(text).substr(0, text.size() - suffix.size()));
    }
    return text;
}

std::string companion_base_of_file(const fs::path& path)
{
    fs::path name = path.filename();
    // A path with an empty file name, or one that is "." or "..", has no base and gives "".
    if (name.empty() || name == "." || name == "..")
        return "";
    return companion_base_name(lossy_text(name));
}

bool name_order(std::string_view a, std::string_view b)
{
    // Only ASCII is case-folded, and other bytes compare by value; "Note" and "note" are equal,
    // and a name that is a prefix of another sorts first.
    auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : static_cast<unsigned char>(c);
    };
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = lower(a[i]), y = lower(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool is_invalid_name_char(char32_t c)
{
    // The same set clean_file_name drops, except NUL, checked on code points.
    switch (c) {
    case U'<':
    case U'>':
    case U':':
    case U'"':
    case U'/':
    case U'\\':
    case U'|':
    case U'?':
    case U'*':
        return true;
    default:
        return false;
    }
}

std::string take_chars(std::string_view text, size_t count)
{
    size_t i = 0, taken = 0;
    // Each step takes a lead byte and its continuation bytes, so take_chars("héllo", 2) returns
    // "hé", which is three bytes.
    while (i < text.size() && taken < count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        ++taken;
    }
    return std::string(text.substr(0, i));
}

std::string take_ascii_alnum(std::string_view text, size_t count)
{
    std::string out;
    for (char c : text) {
        if (out.size() >= count)
            break;
        // Other characters are skipped, not counted, so ("a-b c", 2) gives "ab".
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            out += c;
    }
    return out;
}

} // namespace tn::naming
