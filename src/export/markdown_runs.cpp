#include "src/export/markdown_runs.h"

#include "records/text/named_colours.h"
#include "src/export/export_text.h"

#include <charconv>
#include <cmath>
#include <set>

namespace tn::exporting {

namespace {

bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string wrap(const std::string& inner, std::string_view open, std::string_view close)
{
    std::string out(open);
    out += inner;
    out += close;
    return out;
}

std::string markdown_run(const note::Run& run, const ColourWords& words, std::string_view line_break)
{
    if (run.math) {
        // Math that would not read back as math (a line feed splits the
        // line, a "$" ends it early) is kept as its plain text instead.
        if (run.text.find_first_of("\n$") == std::string::npos)
            return "$" + guard_marks(run.text) + "$";
        return "\\$" + escape_run_text(run.text, line_break) + "\\$";
    }
    std::string text = escape_run_text(run.text, line_break);
    if (run.b)
        text = wrap(text, "**", "**");
    if (run.i)
        text = wrap(text, "*", "*");
    if (run.s)
        text = wrap(text, "~~", "~~");
    if (run.u)
        text = wrap(text, "<u>", "</u>");
    if (run.sub)
        text = wrap(text, "<sub>", "</sub>");
    if (run.sup)
        text = wrap(text, "<sup>", "</sup>");
    if (run.hl)
        text = wrap(text, "<mark>", "</mark>");

    std::vector<std::string> parts;
    if (run.font)
        parts.push_back("f:" + *run.font);
    if (run.size)
        parts.push_back("s:" + plain_number(*run.size));
    if (run.color && *run.color != "auto")
        parts.push_back("c:" + export_colour_name(*run.color, words));
    if (run.hl)
        parts.push_back("h:" + export_colour_name(*run.hl, words));
    if (parts.empty())
        return text;
    std::string style;
    for (const std::string& part : parts) {
        if (!style.empty())
            style += ';';
        style += part;
    }
    // The style value is read up to the next double quote, and "-->" would
    // close a mark: neither may come through from a font name.
    style = replace_all(replace_all(style, "\"", "'"), "-->", "--&gt;");
    return "<span ow=\"" + style + "\">" + text + "</span>";
}

// The word of the nearest table row within 85, the earlier row on a tie.
std::optional<std::string_view> nearest_word(uint32_t rgb)
{
    std::optional<std::string_view> word;
    int64_t best = 85 * 85;
    bool found = false;
    for (const text::NamedColour& row : text::named_colours) {
        int64_t dr = int64_t(rgb >> 16 & 0xff) - int64_t(row.rgb >> 16 & 0xff);
        int64_t dg = int64_t(rgb >> 8 & 0xff) - int64_t(row.rgb >> 8 & 0xff);
        int64_t db = int64_t(rgb & 0xff) - int64_t(row.rgb & 0xff);
        int64_t d2 = dr * dr + dg * dg + db * db;
        if (found ? d2 < best : d2 <= best) {
            best = d2;
            word = row.word;
            found = true;
        }
    }
    return word;
}

} // namespace

std::string plain_number(double value)
{
    if (!std::isfinite(value))
        return "0";
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string guard_marks(std::string_view text)
{
    return replace_all(std::string(text), "<!--tn:", "<\\!--tn:");
}

std::string escape_run_text(std::string_view text, std::string_view line_break)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '\\':
        case '*':
        case '~':
        case '$':
        case '|':
            out += '\\';
            out += c;
            break;
        case '<': {
            // A closing tag keeps no "</" at all: the import finds the end of
            // a span or mark by searching for its closing tag, escapes or not.
            char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (is_ascii_letter(next) || next == '/')
                out += '\\';
            out += c;
            if (next == '/') {
                out += "\\/";
                ++i;
            }
            break;
        }
        case '\n':
            out += line_break;
            break;
        default:
            out += c;
        }
    }
    return guard_marks(out);
}

std::string markdown_runs(const std::vector<note::Run>& runs, const ColourWords& words, std::string_view line_break)
{
    std::string out;
    for (const note::Run& run : runs) {
        // An empty run shows nothing, and its bare markers ("**", "$$")
        // would pair up with the next run's.
        if (run.text.empty())
            continue;
        std::string text = markdown_run(run, words, line_break);
        // "*a*" followed by "**b**" would read as "*a***b**"; an empty span
        // keeps the two emphasis runs apart.
        if (!out.empty() && !text.empty() && (text.front() == '*' || text.front() == '~') && out.back() == text.front())
            text = "<span ow=\"\">" + text + "</span>";
        out += text;
    }
    return out;
}

std::string export_colour_name(std::string_view text, const ColourWords& words)
{
    std::optional<uint32_t> rgb = parse_hex_colour(text);
    if (!rgb)
        return std::string(text);
    std::string key = text::rgb_hex(*rgb);
    auto word = words.find(key);
    return word == words.end() ? key : word->second;
}

ColourWords build_colour_words(const std::vector<note::CanvasObject>& objects)
{
    ExportColours colours = collect_export_colours(objects);
    ColourWords words;
    std::set<std::string_view> taken;
    auto name = [&](const std::string& key) {
        if (words.count(key))
            return;
        std::optional<std::string_view> word = nearest_word(*parse_hex_colour(key));
        if (!word || taken.count(*word))
            return;
        taken.insert(*word);
        words.emplace(key, std::string(*word));
    };
    for (const std::string& key : colours.colours)
        name(key);
    for (const std::string& key : colours.highlights)
        name(key);
    return words;
}

std::string palette_mark(const std::vector<note::CanvasObject>& objects, const ColourWords& words)
{
    if (words.empty())
        return {};
    ExportColours colours = collect_export_colours(objects);
    std::string entries;
    auto add = [&](const std::vector<std::string>& keys, char letter) {
        size_t number = 0;
        for (const std::string& key : keys) {
            auto word = words.find(key);
            if (word == words.end())
                continue;
            if (!entries.empty())
                entries += ' ';
            entries += letter + std::to_string(++number) + "=\"" + key + ":" + word->second + "\"";
        }
    };
    add(colours.colours, 'c');
    add(colours.highlights, 'h');
    return "<!--tn:palette " + entries + "-->\n\n";
}

} // namespace tn::exporting
