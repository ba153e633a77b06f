/*
 * Finds the export's marks in Markdown text and reads their attributes. find_marks walks from each
 * "<!--tn:" to the first "-->" after it. It keeps the kind as lower-cased ASCII letters and digits
 * and hands the bytes between the kind and "-->" to parse_mark_attributes. mark_line_value handles
 * line-level marks, where the whole trimmed line must be one mark with a given name.
 */
#include "src/md_import/marks.h"

#include "records/text/ascii.h"
#include "src/md_import/scan.h"

#include <algorithm>

namespace tn::md_import {

namespace {

constexpr std::string_view mark_open = "<!--tn:";
constexpr std::string_view mark_close = "-->";

bool is_key_char(char c)
{
    return is_ascii_alnum(c) || c == '_';
}

bool is_value_break(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// True when `text` begins with one or more key characters and then "=".
bool starts_with_key(std::string_view text)
{
    size_t n = 0;
    while (n < text.size() && is_key_char(text[n]))
        ++n;
    return n > 0 && n < text.size() && text[n] == '=';
}

bool is_valid_key(std::string_view key)
{
    if (key.empty())
        return false;
    for (char c : key)
        if (!is_key_char(c))
            return false;
    return true;
}

} // namespace

std::map<std::string, std::string> parse_mark_attributes(std::string_view rest)
{
    std::map<std::string, std::string> attributes;
    while (true) {
        rest = trim_start(rest);
        if (rest.empty())
            break;
        size_t equals = rest.find('=');
        if (equals == std::string_view::npos)
            break;
        std::string_view key = rest.substr(0, equals);
        // A key fails only when it is empty or holds a character other than a letter, digit or
        // "_". For "x y=1" the key "x y" has its last bad character at index 1, so two bytes go
        // and "y=1" is read next. An empty key, from text starting with "=", drops just that "=".
        if (!is_valid_key(key)) {
            // Dropping one character at a time leaves the key invalid until
            // the last character that may not be in a key is gone, so drop
            // up to there at once.
            size_t last_bad = 0;
            for (size_t i = 0; i < key.size(); ++i)
                if (!is_key_char(key[i]))
                    last_bad = i;
            rest.remove_prefix(key.empty() ? 1 : last_bad + 1);
            continue;
        }
        std::string_view after = rest.substr(equals + 1);
        std::string value;
        // A quoted value ends at the next quote of the same kind. With none, the rest of the text
        // is the value, untrimmed, and parsing stops.
        if (!after.empty() && (after[0] == '"' || after[0] == '\'')) {
            size_t close = after.find(after[0], 1);
            if (close == std::string_view::npos) {
                attributes[std::string(key)] = std::string(after.substr(1));
                break;
            }
            value = std::string(after.substr(1, close - 1));
            rest = after.substr(close + 1);
        } else {
            size_t end = after.size();
            // A break ends the value only when the next word is a key. For "a  b c=d" the space
            // after "a" sees "b c=d", not a key, so the loop jumps to the last space before "b".
            // The space after "b" sees "c=d", so the value is "a  b" and " c=d" is parsed next.
            for (size_t i = 0; i < after.size(); ++i) {
                if (!is_value_break(after[i]))
                    continue;
                std::string_view next = trim_start(after.substr(i + 1));
                if (starts_with_key(next)) {
                    end = i;
                    break;
                }
                // Every break up to the next word sees that same word.
                i = std::max(i, after.size() - next.size() - 1);
            }
            value = std::string(trim(after.substr(0, end)));
            rest = after.substr(end);
        }
        attributes[std::string(key)] = std::move(value);
    }
    return attributes;
}

std::vector<MarkdownMark> find_marks(std::string_view text)
{
    std::vector<MarkdownMark> marks;
    size_t at = 0;
    while (true) {
        size_t start = text.find(mark_open, at);
        if (start == std::string_view::npos)
            break;
        size_t kind_begin = start + mark_open.size();
        size_t kind_end = kind_begin;
        while (kind_end < text.size() && is_ascii_alnum(text[kind_end]))
            ++kind_end;
        if (kind_end == kind_begin) {
            // Restarting just after "<!--tn:" still finds a mark that begins there.
            at = kind_begin;
            continue;
        }
        // The first "-->" closes the mark, even inside a quoted attribute value. An unclosed mark
        // stops the scan, so nothing after it is returned.
        size_t close = text.find(mark_close, kind_end);
        if (close == std::string_view::npos)
            break;
        MarkdownMark mark;
        mark.kind = text::ascii_lower(text.substr(kind_begin, kind_end - kind_begin));
        mark.attributes = parse_mark_attributes(text.substr(kind_end, close - kind_end));
        mark.start = start;
        mark.end = close + mark_close.size();
        at = mark.end;
        marks.push_back(std::move(mark));
    }
    return marks;
}

std::optional<std::string> mark_line_value(std::string_view line, std::string_view name)
{
    // The name compares case-sensitively, unlike kinds in find_marks. "<!--tn:bullets-->" gives an
    // empty value, which callers map to a default. A line with other text before or after the mark
    // gives nothing.
    line = trim(line);
    size_t head = mark_open.size() + name.size();
    if (line.size() < head + mark_close.size() || line.substr(0, mark_open.size()) != mark_open
        || line.substr(mark_open.size(), name.size()) != name
        || line.substr(line.size() - mark_close.size()) != mark_close)
        return std::nullopt;
    return std::string(trim(line.substr(head, line.size() - head - mark_close.size())));
}

} // namespace tn::md_import
