/*
 * Turns one line or cell piece of exported Markdown into styled runs. parse_inline_runs walks the
 * text left to right, trying tag forms, then markers, math, escapes and plain text, and recurses
 * into each matched form with a copy of its style changed by that form, down to max_inline_depth.
 * ElementCloses pairs openings with closings once per call, and split_html_tag and split_span look
 * a closing up by the opening's offset in the whole text. Runs of equal formatting are merged as
 * they are added, except math runs. The colour functions resolve span colours against the file's
 * palette.
 */
#include "src/md_import/inline_runs.h"

#include "records/text/ascii.h"
#include "records/text/named_colours.h"
#include "src/md_import/scan.h"

#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace tn::md_import {

namespace {

// Highlight a mark element gets when the style has none and the palette has no "yellow" word.
constexpr std::string_view default_highlight = "#fff59d";

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A decimal number such as "12", "10.5", "+3", "1e1"; nothing for anything
// else, and nothing for a value that is not finite (a size the note could
// not store).
std::optional<double> read_decimal(std::string_view text)
{
    // std::from_chars accepts no leading "+", so one is removed here; a second, as in "++3", is
    // refused.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty() || text[0] == '+')
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12px" gives nothing; "inf" and "nan" parse but are
    // refused as not finite.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

constexpr std::array<std::string_view, 5> element_names { "span", "mark", "u", "sub", "sup" };

// Where each element opened in a text is closed: "</name>" matched to the
// latest unclosed opening of the same name, so nested underlines nest.
// Built in one pass, so text full of unclosed tags costs linear time rather
// than a search to the end from every tag. Escaped characters are passed over.
class ElementCloses {
public:
    explicit ElementCloses(std::string_view text)
    {
        // One stack of opening offsets per element name, indexed like element_names.
        std::array<std::vector<size_t>, element_names.size()> open;
        for (size_t i = 0; i < text.size();) {
            // The two characters of an escape are skipped together, so an escaped "<" never counts
            // as a tag.
            if (is_escape_at(text, i)) {
                i += 2;
                continue;
            }
            if (text[i] != '<') {
                ++i;
                continue;
            }
            size_t step = 1;
            for (size_t k = 0; k < element_names.size(); ++k) {
                std::string_view name = element_names[k];
                // An opening only records its offset and moves one character on, so text inside
                // its attributes is still scanned; a closing jumps past the whole "</name>".
                if (closes_here(text, i, name)) {
                    if (!open[k].empty()) {
                        // A closing with no unclosed opening of its name stays unpaired. In
                        // "<u>a<u>b</u>c</u>" the first "</u>" pairs with the opening at 4 and the
                        // second with the one at 0.
                        m_close.emplace(open[k].back(), i);
                        open[k].pop_back();
                    }
                    step = name.size() + 3;
                    break;
                }
                if (opens_here(text, i, name)) {
                    open[k].push_back(i);
                    break;
                }
            }
            i += step;
        }
    }

    // The position of "</name>" closing the element opened at `at`, or npos.
    size_t close_of(size_t at) const
    {
        auto found = m_close.find(at);
        return found == m_close.end() ? std::string_view::npos : found->second;
    }

private:
    // "<name>", or "<span" followed by anything but a letter or digit.
    static bool opens_here(std::string_view text, size_t at, std::string_view name)
    {
        // "<span" at the very end of the text, with no character after the name, opens nothing.
        size_t next = at + 1 + name.size();
        if (next >= text.size() || text.compare(at + 1, name.size(), name) != 0)
            return false;
        // A span may carry attributes, so any non-alphanumeric character may follow its name,
        // while the others must be followed by ">" at once; "<spanx" and "<u class>" open nothing.
        return name == "span" ? !is_ascii_alnum(text[next]) : text[next] == '>';
    }
    static bool closes_here(std::string_view text, size_t at, std::string_view name)
    {
        // The size test keeps the index and the compare inside the text.
        return text.size() >= at + name.size() + 3 && text[at + 1] == '/'
            && text.compare(at + 2, name.size(), name) == 0 && text[at + 2 + name.size()] == '>';
    }

    std::unordered_map<size_t, size_t> m_close;
};

struct Split {
    std::string_view inner;
    std::string_view rest;
};

// `text` is `all` from position `at` on.
std::optional<Split> split_html_tag(std::string_view name, std::string_view all, size_t at, const ElementCloses& closes)
{
    std::string_view text = all.substr(at);
    // Only the exact form "<name>" is taken, and only when a closing was recorded for this very
    // offset; otherwise the "<" is left to later forms or plain text.
    if (text.size() < name.size() + 2 || text[0] != '<' || text.compare(1, name.size(), name) != 0
        || text[name.size() + 1] != '>')
        return std::nullopt;
    size_t close = closes.close_of(at);
    if (close == std::string_view::npos)
        return std::nullopt;
    size_t inner = at + name.size() + 2;
    // For "<u>ab</u>c" at 0 with name "u": the inner text starts at 3 and runs to the closing at
    // 5, giving "ab", and the rest starts at 5 + 4, giving "c".
    return Split { all.substr(inner, close - inner), all.substr(close + name.size() + 3) };
}

std::optional<Split> split_delimited(std::string_view delimiter, std::string_view text)
{
    if (text.substr(0, delimiter.size()) != delimiter)
        return std::nullopt;
    // The closing delimiter is searched from just after the opening one: "**a**b" gives inner "a"
    // and rest "b".
    size_t close = find_unescaped(text, delimiter, delimiter.size());
    if (close == std::string_view::npos)
        return std::nullopt;
    return Split { text.substr(delimiter.size(), close - delimiter.size()), text.substr(close + delimiter.size()) };
}

// A single "*" whose partner is not the start of "**".
std::optional<Split> split_single_star(std::string_view text)
{
    if (text.size() < 2 || text[0] != '*' || text[1] == '*')
        return std::nullopt;
    size_t close = find_unescaped(text, "*", 1);
    // A closing star directly followed by another star is refused, so in "*a**b" the first star is
    // no italic and becomes plain text.
    if (close == std::string_view::npos || (close + 1 < text.size() && text[close + 1] == '*'))
        return std::nullopt;
    return Split { text.substr(1, close - 1), text.substr(close + 1) };
}

// "<br", optional white space, an optional "/", optional white space, ">".
size_t line_break_length(std::string_view text)
{
    if (text.substr(0, 3) != "<br")
        return 0;
    size_t i = 3;
    while (i < text.size() && is_ascii_space(text[i]))
        ++i;
    if (i < text.size() && text[i] == '/')
        ++i;
    while (i < text.size() && is_ascii_space(text[i]))
        ++i;
    // "<br>", "<br/>" and "<br />" give 4, 5 and 6; zero means no break, which cannot be confused
    // with a length since a break has at least four characters.
    return i < text.size() && text[i] == '>' ? i + 1 : 0;
}

void apply_span_style(std::string_view written, RunStyle& style, const Palette& palette)
{
    // The export writes "-->" in a style as "--&gt;" so that no comment
    // around the text ends inside it.
    std::string unguarded(written);
    // Each replacement shortens the text by three, so the next search starts right after the
    // inserted "-->".
    for (size_t at = unguarded.find("--&gt;"); at != std::string::npos; at = unguarded.find("--&gt;", at + 3))
        unguarded.replace(at, 6, "-->");
    std::string_view style_text = unguarded;
    // Parts are separated by ";" and read as "key:value"; parts without a colon, keys longer than
    // one letter, empty values and unknown letters are ignored, and a later part overrides an
    // earlier one. "c:red;s:12" resolves the colour from "red" and sets size 12.
    while (true) {
        size_t semicolon = style_text.find(';');
        std::string_view part = style_text.substr(0, semicolon);
        size_t colon = part.find(':');
        if (colon != std::string_view::npos) {
            std::string_view key = trim(part.substr(0, colon));
            std::string_view value = trim(part.substr(colon + 1));
            if (key.size() == 1 && !value.empty()) {
                switch (key[0]) {
                case 'c':
                    // "auto" drops the inherited colour instead of naming one.
                    if (ascii_iequals(value, "auto"))
                        style.color.reset();
                    else
                        style.color = resolve_colour(value, palette);
                    break;
                case 'h':
                    style.hl = resolve_colour(value, palette);
                    break;
                case 'f':
                    style.font = std::string(value);
                    break;
                case 's':
                    // A size that does not read as a decimal clears any inherited size.
                    style.size = read_decimal(value);
                    break;
                default:
                    break;
                }
            }
        }
        if (semicolon == std::string_view::npos)
            break;
        style_text.remove_prefix(semicolon + 1);
    }
}

struct SpanForm {
    std::string_view style_text;
    std::string_view content;
    std::string_view rest;
};

std::optional<SpanForm> split_span(std::string_view all, size_t at, const ElementCloses& closes)
{
    std::string_view text = all.substr(at);
    // Accepted: "<span", optional white space, ow= with a single- or double-quoted style ending at
    // the next quote of the same kind, optional white space, ">"; anything else leaves the "<" to
    // the other forms.
    if (text.substr(0, 5) != "<span")
        return std::nullopt;
    size_t i = 5;
    while (i < text.size() && is_ascii_space(text[i]))
        ++i;
    // The size test makes sure a character follows "ow=" to be read as the quote.
    if (text.substr(i, 3) != "ow=" || i + 3 >= text.size())
        return std::nullopt;
    char quote = text[i + 3];
    if (quote != '"' && quote != '\'')
        return std::nullopt;
    size_t style_begin = i + 4;
    size_t style_end = text.find(quote, style_begin);
    if (style_end == std::string_view::npos)
        return std::nullopt;
    size_t j = style_end + 1;
    while (j < text.size() && is_ascii_space(text[j]))
        ++j;
    if (j >= text.size() || text[j] != '>')
        return std::nullopt;
    size_t close = closes.close_of(at);
    // A closing tag inside the style text closes nothing.
    if (close == std::string_view::npos || close < at + j + 1)
        return std::nullopt;
    // The closing offset becomes relative to `text`, which starts at `at`.
    close -= at;
    // "</span>" has seven characters: "<span ow='c:red'>x</span>y" gives style "c:red", content
    // "x" and rest "y".
    return SpanForm { text.substr(style_begin, style_end - style_begin), text.substr(j + 1, close - j - 1),
        text.substr(close + 7) };
}

bool same_run_formatting(const note::Run& a, const note::Run& b)
{
    return a.b == b.b && a.i == b.i && a.u == b.u && a.s == b.s && a.sub == b.sub && a.sup == b.sup && a.size == b.size
        && a.font == b.font && a.color == b.color && a.hl == b.hl;
}

// A span that changes nothing (the export's separator around a line feed in
// a cell, or before leading spaces) leaves no seam: its text joins the run
// beside it when both are formatted alike.
void add_nested(std::vector<note::Run>& runs, std::vector<note::Run> nested)
{
    for (auto& run : nested) {
        // Each nested run is compared with the last run so far: "a<span ow=\"\">b</span>c" ends as
        // the single run "abc".
        if (!runs.empty() && !runs.back().math && !run.math && same_run_formatting(runs.back(), run))
            runs.back().text += run.text;
        else
            runs.push_back(std::move(run));
    }
}

bool same_formatting(const note::Run& run, const RunStyle& style)
{
    return run.b == style.b && run.i == style.i && run.u == style.u && run.s == style.s && run.sub == style.sub
        && run.sup == style.sup && run.size == style.size && run.font == style.font && run.color == style.color
        && run.hl == style.hl;
}

bool is_plain_stop(char c)
{
    // Characters that can start a form; plain text is read up to the next of them.
    return c == '<' || c == '*' || c == '~' || c == '$' || c == '\\';
}

} // namespace

note::Run make_run(std::string_view text, const RunStyle& style)
{
    note::Run run;
    run.text = std::string(text);
    run.b = style.b;
    run.i = style.i;
    run.u = style.u;
    run.s = style.s;
    run.sub = style.sub;
    run.sup = style.sup;
    run.math = style.math;
    run.font = style.font;
    run.size = style.size;
    run.color = style.color;
    run.hl = style.hl;
    return run;
}

void append_text_run(std::vector<note::Run>& runs, const RunStyle& style, std::string_view text)
{
    if (text.empty())
        return;
    // Neither side may be math, so neighbouring math pieces keep their bounds.
    if (!runs.empty() && !runs.back().math && !style.math && same_formatting(runs.back(), style)) {
        runs.back().text += text;
        return;
    }
    runs.push_back(make_run(text, style));
}

std::vector<note::Run> parse_inline_runs(
    std::string_view text, const RunStyle& style, const Palette& palette, int depth)
{
    std::vector<note::Run> runs;
    // Past the depth limit the whole text becomes one run in the current style, markup included.
    if (depth > max_inline_depth) {
        if (!text.empty())
            runs.push_back(make_run(text, style));
        return runs;
    }
    auto nested = [&](std::string_view inner, const RunStyle& inner_style) {
        // Every nested form is parsed one level deeper, and its runs are merged into these.
        add_nested(runs, parse_inline_runs(inner, inner_style, palette, depth + 1));
    };
    const std::string_view all = text;
    std::optional<ElementCloses> closes;
    // Built once per call and only when a "<" appears; without it no tag form can match.
    if (all.find('<') != std::string_view::npos)
        closes.emplace(all);
    while (!text.empty()) {
        // Offset of the current position in `all`, which ElementCloses and the tag splits index
        // by.
        size_t at = all.size() - text.size();
        if (text[0] == '<' && closes) {
            if (auto span = split_span(all, at, *closes)) {
                RunStyle inner = style;
                apply_span_style(span->style_text, inner, palette);
                nested(span->content, inner);
                text = span->rest;
                continue;
            }
        }
        if (auto mark = closes ? split_html_tag("mark", all, at, *closes) : std::nullopt) {
            RunStyle inner = style;
            // A mark keeps an inherited highlight, such as one an enclosing span set with "h:".
            if (!inner.hl) {
                auto yellow = palette.find("yellow");
                inner.hl = yellow != palette.end() ? yellow->second : std::string(default_highlight);
            }
            nested(mark->inner, inner);
            text = mark->rest;
            continue;
        }
        bool matched = false;
        for (std::string_view name : { "u", "sub", "sup" }) {
            if (auto element = closes ? split_html_tag(name, all, at, *closes) : std::nullopt) {
                RunStyle inner = style;
                (name == "u" ? inner.u : name == "sub" ? inner.sub : inner.sup) = true;
                nested(element->inner, inner);
                text = element->rest;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (size_t length = line_break_length(text)) {
            // A break becomes a line feed in the current style and joins the run before it when
            // the formatting is equal.
            append_text_run(runs, style, "\n");
            text.remove_prefix(length);
            continue;
        }
        // "***" is tried before "**", and "**" before a single star, so "***a***" reads as bold
        // italic, not bold around "*a".
        if (auto strong = split_delimited("***", text)) {
            RunStyle inner = style;
            inner.b = inner.i = true;
            nested(strong->inner, inner);
            text = strong->rest;
            continue;
        }
        if (auto bold = split_delimited("**", text)) {
            RunStyle inner = style;
            inner.b = true;
            nested(bold->inner, inner);
            text = bold->rest;
            continue;
        }
        if (auto strike = split_delimited("~~", text)) {
            RunStyle inner = style;
            inner.s = true;
            nested(strike->inner, inner);
            text = strike->rest;
            continue;
        }
        if (auto italic = split_single_star(text)) {
            RunStyle inner = style;
            inner.i = true;
            nested(italic->inner, inner);
            text = italic->rest;
            continue;
        }
        if (text[0] == '$') {
            // Math is written unescaped, so its closing "$" is the next one.
            size_t close = text.find('$', 1);
            // "$$" and math across a line feed are no math, and the "$" falls to plain text;
            // "$x^2$ and" gives the math run "x^2".
            if (close != std::string_view::npos && close > 1
                && text.substr(1, close - 1).find('\n') == std::string_view::npos) {
                RunStyle math = style;
                math.math = true;
                append_text_run(runs, math, text.substr(1, close - 1));
                text.remove_prefix(close + 1);
                continue;
            }
        }
        if (is_escape_at(text, 0)) {
            // An escape gives its second character as plain text, so "\*" yields "*".
            append_text_run(runs, style, text.substr(1, 1));
            text.remove_prefix(2);
            continue;
        }
        // A plain piece always takes its first character, so a stop character that began no form,
        // such as a lone "*", is consumed and the loop always advances.
        size_t plain = 1;
        while (plain < text.size() && !is_plain_stop(text[plain]))
            ++plain;
        append_text_run(runs, style, text.substr(0, plain));
        text.remove_prefix(plain);
    }
    return runs;
}

std::optional<std::string> normalise_hex_colour(std::string_view text)
{
    text = trim(text);
    // Every leading "#" is dropped, so "##fff" reads like "#fff".
    while (!text.empty() && text[0] == '#')
        text.remove_prefix(1);
    std::string digits;
    if (text.size() == 3) {
        // Three digits are doubled: "AbC" gives "#aabbcc".
        for (char c : text)
            digits.append(2, c);
    } else {
        digits = std::string(text);
    }
    if (digits.size() != 6)
        return std::nullopt;
    for (char c : digits)
        if (!is_hex_digit(c))
            return std::nullopt;
    return "#" + text::ascii_lower(digits);
}

std::string resolve_colour(std::string_view value, const Palette& palette)
{
    value = trim(value);
    // The lookup is lower-cased, so "Brand" finds the palette word "brand".
    auto word = palette.find(text::ascii_lower(value));
    if (word != palette.end())
        return word->second;
    // A "#" value that is no valid hex colour is kept as written and not looked up further.
    if (!value.empty() && value[0] == '#') {
        auto hex = normalise_hex_colour(value);
        return hex ? *hex : std::string(value);
    }
    if (auto named = text::find_named_colour(value))
        return text::rgb_hex(named->rgb);
    // Bare hex digits are tried only after the palette and the shared table, so a word of the
    // letters a to f such as "fad" becomes "#ffaadd" unless either knows it; other lengths stay
    // unchanged.
    bool all_hex = true;
    for (char c : value)
        all_hex = all_hex && is_hex_digit(c);
    if (all_hex) {
        if (value.empty())
            return std::string();
        if (value.size() == 3 || value.size() == 6)
            return *normalise_hex_colour("#" + std::string(value));
    }
    return std::string(value);
}

Palette read_palette(const std::map<std::string, std::string>& attributes)
{
    Palette palette;
    for (const auto& [key, value] : attributes) {
        // Only the first letter of a key is checked, and a word given twice keeps the value of the
        // key later in the map's sorted order.
        if (key.empty() || (key[0] != 'c' && key[0] != 'h'))
            continue;
        size_t colon = value.find(':');
        if (colon == std::string::npos)
            continue;
        // The word is everything after the first colon: "#F00:Brand" maps "brand" to "#ff0000"; a
        // colour that is not hex is kept trimmed as written.
        std::string word = text::ascii_lower(trim(std::string_view(value).substr(colon + 1)));
        if (word.empty())
            continue;
        std::string_view colour = std::string_view(value).substr(0, colon);
        auto hex = normalise_hex_colour(colour);
        palette[word] = hex ? *hex : std::string(trim(colour));
    }
    return palette;
}

} // namespace tn::md_import
