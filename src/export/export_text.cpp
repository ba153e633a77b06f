/*
 * Text helpers for the Markdown export: parsing hex colours, gathering a note's distinct colours,
 * and short labels for text windows and media keys. Character counts treat text as UTF-8 by
 * skipping continuation bytes. Colours are normalised through parse_hex_colour and rgb_hex, then
 * kept once each in first-seen order by add_key.
 */
#include "src/export/export_text.h"

#include "records/text/ascii.h"
#include "records/text/named_colours.h"
#include "records/text/percent.h"

#include <algorithm>
#include <unordered_set>

namespace tn::exporting {

namespace {

using text::hex_digit;

// Counts characters as Unicode scalar values: continuation bytes start none.
size_t utf8_length(std::string_view text)
{
    // For example, "aé" is three bytes but counts as two characters.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// The text is cut at the lead byte of the character after the first `characters` ones, so no
// character is split. With characters 2, "aéb" gives "aé"; text that is no longer than that is
// returned whole.
std::string utf8_prefix(std::string_view text, size_t characters)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) {
            if (seen == characters)
                return std::string(text.substr(0, i));
            ++seen;
        }
    }
    return std::string(text);
}

// A list in order of first appearance, with a set beside it so that a note
// of thousands of colours is not compared pairwise.
void add_key(std::vector<std::string>& list, std::unordered_set<std::string>& seen, std::string key)
{
    // insert's second value is true only the first time a key is seen. The set keeps a copy, and
    // the original moves into the list.
    if (seen.insert(key).second)
        list.push_back(std::move(key));
}

} // namespace

std::optional<uint32_t> parse_hex_colour(std::string_view text)
{
    text = text::trim_ascii_space(text);
    // Any number of leading '#' characters is dropped, after the surrounding spaces are trimmed.
    while (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    std::string digits;
    // Three digits are doubled, so "abc" becomes "aabbcc" and then 0xAABBCC.
    if (text.size() == 3) {
        for (char c : text)
            digits.append(2, c);
    } else if (text.size() == 6) {
        digits = text;
    } else {
        return std::nullopt;
    }
    uint32_t rgb = 0;
    for (char c : digits) {
        int d = hex_digit(c);
        if (d < 0)
            return std::nullopt;
        // Each digit adds four bits, so "ff0000" builds up to 0xFF0000. Any non-hex digit rejects
        // the whole text.
        rgb = rgb << 4 | static_cast<uint32_t>(d);
    }
    return rgb;
}

ExportColours collect_export_colours(const std::vector<note::CanvasObject>& objects)
{
    ExportColours out;
    std::unordered_set<std::string> seen_colours, seen_highlights;
    auto add_colour = [&](std::string_view text) {
        // "auto" and unparsable text add nothing. Because keys are rebuilt from the value, "#ABC"
        // and "aabbcc" count once.
        std::optional<uint32_t> rgb = text == "auto" ? std::nullopt : parse_hex_colour(text);
        if (rgb)
            add_key(out.colours, seen_colours, text::rgb_hex(*rgb));
    };
    auto add_highlight = [&](const std::optional<std::string>& text) {
        std::optional<uint32_t> rgb = text ? parse_hex_colour(*text) : std::nullopt;
        if (rgb)
            add_key(out.highlights, seen_highlights, text::rgb_hex(*rgb));
    };
    for (const note::CanvasObject& object : objects) {
        if (const auto* drawing = std::get_if<note::DrawingObject>(&object)) {
            // The colour field is read through visit, so every drawing item type must have one.
            std::visit([&](const auto& item) { add_colour(item.color); }, drawing->item);
            if (const auto* shape = std::get_if<note::Shape>(&drawing->item); shape && shape->fill)
                add_colour(*shape->fill);
        } else if (const auto* text = std::get_if<note::TextObject>(&object)) {
            for_each_run(text->blocks, [&](const note::Run& run) {
                if (run.color)
                    add_colour(*run.color);
                // Highlights go in their own list, apart from run colours.
                add_highlight(run.hl);
            });
        }
    }
    return out;
}

// Runs of white space collapse to single spaces. A 45-character paragraph becomes its first 40
// characters plus "…", which is 41 characters.
std::optional<std::string> text_label(const std::vector<note::Block>& blocks)
{
    for (const note::Block& block : blocks) {
        const auto* paragraph = std::get_if<note::Paragraph>(&block);
        if (!paragraph)
            continue;
        std::string joined;
        for (const note::Run& run : paragraph->runs)
            joined += run.text;
        std::string_view rest = text::trim_ascii_space(joined);
        if (rest.empty())
            continue;
        std::string words;
        while (!rest.empty()) {
            size_t end = 0;
            // Only ASCII white space splits words; other Unicode spaces stay inside a word.
            while (end < rest.size() && !text::is_ascii_space(rest[end]))
                ++end;
            if (!words.empty())
                words += ' ';
            words += rest.substr(0, end);
            rest = text::trim_ascii_space(rest.substr(end));
        }
        if (utf8_length(words) <= 40)
            return words;
        return utf8_prefix(words, 40) + "\u2026";
    }
    return std::nullopt;
}

bool is_blank_text(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), text::is_ascii_space);
}

std::string media_label(std::string_view key)
{
    // "a/b\\c.png" gives "c.png". A key ending in a separator, such as "dir/", has an empty last
    // part, so the whole key is returned.
    size_t cut = key.find_last_of("/\\");
    std::string_view last = cut == std::string_view::npos ? key : key.substr(cut + 1);
    return std::string(last.empty() ? key : last);
}

} // namespace tn::exporting
