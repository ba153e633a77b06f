/*
 * Turns a title and a lightly marked-up body into A4 page operation lists and saves them as a PDF.
 * Text first goes through tex_to_plain_text, which spells out Greek and math symbols, keeps what
 * WinAnsi can map and collapses white space; wrap_words then breaks it greedily by character
 * count. layout_summary walks the body line by line, picks a style from each line's leading marker
 * and writes every wrapped line onto the last page through write_summary_line, opening a new page
 * once y falls below 18 mm. Page numbers are written last, once the page count is known.
 */
#include "src/export/summary_pdf.h"

#include "records/text/ascii.h"
#include "src/export/export_pdf.h"
#include "src/export/measures.h"
#include "src/export/pdf/utf8.h"
#include "src/export/primitives.h"

#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace tn::exporting {

namespace {

struct Spelled {
    char32_t c;
    const char* text;
};
constexpr Spelled greek[]
    = { { U'Γ', "Gamma" }, { U'Δ', "Delta" }, { U'Θ', "Theta" }, { U'Λ', "Lambda" }, { U'Π', "Pi" }, { U'Σ', "Sigma" },
          { U'Φ', "Phi" }, { U'Ψ', "Psi" }, { U'Ω', "Omega" }, { U'α', "alpha" }, { U'β', "beta" }, { U'γ', "gamma" },
          { U'δ', "delta" }, { U'ε', "epsilon" }, { U'η', "eta" }, { U'θ', "theta" }, { U'κ', "kappa" },
          { U'λ', "lambda" }, { U'μ', "mu" }, { U'ν', "nu" }, { U'ξ', "xi" }, { U'π', "pi" }, { U'ρ', "rho" },
          { U'σ', "sigma" }, { U'τ', "tau" }, { U'φ', "phi" }, { U'χ', "chi" }, { U'ψ', "psi" }, { U'ω', "omega" } };
constexpr Spelled symbols[]
    = { { U'\t', " " }, { U'\n', " " }, { U'←', "<-" }, { U'→', "->" }, { U'∂', "d" }, { U'∑', "sum" },
          { U'√', "sqrt" }, { U'∞', "inf" }, { U'∫', "int" }, { U'≠', "!=" }, { U'≤', "<=" }, { U'≥', ">=" } };

// Linear scan; nullptr means the character is not in the table, which tex_to_plain_text uses to
// fall through to the next mapping.
const char* lookup(const Spelled* table, size_t size, char32_t c)
{
    for (size_t i = 0; i < size; ++i) {
        if (table[i].c == c)
            return table[i].text;
    }
    return nullptr;
}

// Classified by std::iswalnum, so for non-ASCII characters the answer follows the current C
// locale.
bool alphanumeric(char32_t c)
{
    return std::iswalnum(static_cast<wint_t>(c)) != 0;
}

// Splits on ASCII white space, no-break space, line and paragraph separators and ideographic
// space; runs of separators give no empty words, so "a  b" gives {"a", "b"} and empty or all-space
// text gives no words.
std::vector<std::u32string> words_of(std::u32string_view text)
{
    std::vector<std::u32string> words;
    std::u32string current;
    for (char32_t c : text) {
        if ((c < 0x80 && text::is_ascii_space(static_cast<char>(c))) || c == 0xA0 || c == 0x2028 || c == 0x2029
            || c == 0x3000) {
            if (!current.empty())
                words.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

std::string to_utf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        pdf::append_utf8(out, c);
    return out;
}

constexpr pdf::Rgb text_colour { 0.12f, 0.11f, 0.10f };
constexpr pdf::Rgb number_colour { 0.45f, 0.42f, 0.38f };

pdf::PageOps a4_page()
{
    // 210 by 297 is A4 in millimetres, the unit every position below uses.
    return pdf::PageOps { {}, std::nullopt, 210, 297 };
}

std::string trim_end(std::string_view line)
{
    size_t end = line.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(line[end - 1])))
        --end;
    return std::string(line.substr(0, end));
}

} // namespace

// Greek names get a space before them when the previous output is a letter or digit, and the next
// piece gets one when it starts with a letter or digit, so "2πr" becomes "2 pi r" and "αβ" becomes
// "alpha beta". A dropped character leaves after_greek unchanged. The final pass re-splits into
// words and joins them with single spaces, which trims both ends and turns the tab and newline
// replacements into plain separators.
std::string tex_to_plain_text(std::string_view text)
{
    std::u32string out;
    bool after_greek = false;
    for (char32_t c : pdf::decode_utf8(text)) {
        if (const char* name = lookup(greek, std::size(greek), c)) {
            if (!out.empty() && alphanumeric(out.back()))
                out.push_back(U' ');
            for (const char* p = name; *p; ++p)
                out.push_back(static_cast<char32_t>(*p));
            after_greek = true;
            continue;
        }
        std::u32string piece;
        if (const char* replacement = lookup(symbols, std::size(symbols), c)) {
            for (const char* p = replacement; *p; ++p)
                piece.push_back(static_cast<char32_t>(*p));
        } else if (auto mapped = winansi_char(c)) {
            piece.push_back(*mapped);
        }
        // Characters neither table nor winansi_char can map are dropped here.
        if (piece.empty())
            continue;
        if (after_greek && alphanumeric(piece.front()))
            out.push_back(U' ');
        out += piece;
        after_greek = false;
    }
    std::string joined;
    for (const std::u32string& word : words_of(out)) {
        if (!joined.empty())
            joined += ' ';
        joined += to_utf8(word);
    }
    return joined;
}

// Width counts code points, not bytes. A word longer than width is never broken and sits alone on
// its own line. With width 10, "aaaa bbbb cc" gives "aaaa bbbb" (9) and then "cc", since 9 + 1 + 2
// exceeds 10.
std::vector<std::string> wrap_words(std::string_view text, size_t width)
{
    std::vector<std::string> lines;
    std::u32string current;
    for (const std::u32string& word : words_of(pdf::decode_utf8(text))) {
        if (current.empty() || current.size() + 1 + word.size() <= width) {
            if (!current.empty())
                current.push_back(U' ');
            current += word;
        } else {
            lines.push_back(to_utf8(current));
            current = word;
        }
    }
    // The last line is always pushed, even when it is empty.
    lines.push_back(to_utf8(current));
    return lines;
}

void write_summary_line(pdf::Rgb colour, std::vector<pdf::PageOps>& pages, std::string_view text, float size_pt,
    double x_mm, double y_mm, bool bold)
{
    if (pages.empty()) {
        // The builder makes the first page before any line: a caller bug.
        std::fputs("at least one page\n", stderr);
        std::abort();
    }
    pdf::PageOps& page = pages.back();
    page.ops.push_back(pdf::FillColour { colour });
    write_text_mm(page, text, size_pt, static_cast<float>(x_mm), static_cast<float>(y_mm), bold ? 5 : 4);
}

// Title lines sit 7.2 mm apart from 274 mm down, the first at 16 pt and the rest at 14 pt; the
// body starts 10.2 mm below the last one. For two title lines that gives 274, then 266.8, and a
// body start of 256.6. The title never triggers a page break.
std::vector<pdf::PageOps> layout_summary(std::string_view title_text, std::string_view body)
{
    std::vector<pdf::PageOps> pages { a4_page() };
    std::string title = tex_to_plain_text(title_text);
    double y = 274;
    if (!title.empty()) {
        std::vector<std::string> lines = wrap_words(title, 42);
        for (size_t i = 0; i < lines.size(); ++i) {
            double line_y = 274 - 7.2 * static_cast<double>(i);
            write_summary_line(text_colour, pages, lines[i], i == 0 ? 16 : 14, 18, line_y, true);
            y = line_y - 10.2;
        }
    }
    // Called before each written line and after each blank line; a new page resets y to its top of
    // 274 mm.
    auto new_page_if_needed = [&] {
        if (y < 18) {
            pages.push_back(a4_page());
            y = 274;
        }
    };
    // Splits the body at '\n'. A body ending in '\n', or an empty body, yields a final empty line
    // that still lowers y by 3.2 mm.
    size_t start = 0;
    while (true) {
        size_t end = body.find('\n', start);
        std::string line = trim_end(body.substr(start, end == std::string_view::npos ? body.npos : end - start));
        size_t lead = line.find_first_not_of(" \t\r\f\v");
        if (lead == std::string::npos) {
            y -= 3.2;
            new_page_if_needed();
        } else {
            std::string_view rest = std::string_view(line).substr(lead);
            struct Style {
                float size;
                bool bold;
                double x;
                size_t wrap;
                double step;
                bool heading;
            };
            // The plain style is 11 pt at 18 mm, wrapped at 86 characters, with a 5.15 mm step.
            // Markers are tested on the text after leading white space, so an indented "## x" is
            // still a heading. Bullets move to 22 mm and keep their "- " prefix; their
            // continuation lines stay at 22 mm too.
            Style style { 11, false, 18, 86, 5.15, false };
            std::string text = line;
            if (rest.starts_with("### ")) {
                style = { 12, true, 18, 86, 5.15, true };
                text = rest.substr(4);
            } else if (rest.starts_with("## ")) {
                style = { 13, true, 18, 58, 6.2, true };
                text = rest.substr(3);
            } else if (rest.starts_with("# ")) {
                style = { 15, true, 18, 48, 7.0, true };
                text = rest.substr(2);
            } else if (rest.starts_with("- ")) {
                style = { 11, false, 22, 86, 5.15, false };
                text = "- " + std::string(rest.substr(2));
            }
            // Headings get an extra 1.6 mm above them.
            if (style.heading)
                y -= 1.6;
            // The page check runs before each wrapped line, so one paragraph can continue onto a
            // new page.
            for (const std::string& wrapped : wrap_words(tex_to_plain_text(text), style.wrap)) {
                new_page_if_needed();
                write_summary_line(text_colour, pages, wrapped, style.size, style.x, y, style.bold);
                y -= style.step;
            }
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // Footers are written in grey at 9 pt at (168, 10) mm, as "i / n".
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i].ops.push_back(pdf::FillColour { number_colour });
        write_text_mm(pages[i], std::to_string(i + 1) + " / " + std::to_string(pages.size()), 9, 168, 10, 4);
    }
    return pages;
}

Result<void> build_summary_pdf(std::string_view title_text, std::string_view body, const std::filesystem::path& dest)
{
    std::string title = tex_to_plain_text(title_text);
    // The document title falls back to "Brief" when the plain title is empty.
    pdf::PdfDocument document(title.empty() ? "Brief" : title);
    for (const pdf::PageOps& page : layout_summary(title_text, body))
        document.add_page(page);
    return save_pdf_document(document, dest);
}

} // namespace tn::exporting
