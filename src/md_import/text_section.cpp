/*
 * Turns a text section into note blocks. read_text_section splits the section into lines and reads
 * them in order. Blank lines are skipped, bullets and align mark lines set state for the
 * paragraphs that follow, other mark lines are dropped, and runs of pipe lines become one table
 * through read_table. Every other line becomes a paragraph whose runs come from parse_inline_runs.
 * The bullet style lasts over consecutive bullet lines, an alignment applies to just the next
 * paragraph, and a table clears both.
 */
#include "src/md_import/text_section.h"

#include "src/md_import/marks.h"
#include "src/md_import/scan.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace tn::md_import {

namespace {

// Every column gets this width, since the Markdown rows carry none.
constexpr double table_column_width = 120;

size_t count_unescaped_pipes(std::string_view line)
{
    size_t count = 0;
    for (size_t at = find_unescaped(line, "|"); at != std::string_view::npos; at = find_unescaped(line, "|", at + 1))
        ++count;
    return count;
}

bool is_table_line(std::string_view line)
{
    std::string_view rest = trim_start(line);
    // At least two unescaped pipes are needed, so a line like "| note" is text, not a table.
    return !rest.empty() && rest[0] == '|' && count_unescaped_pipes(rest) >= 2;
}

// A trailing "|" is the row's border unless a backslash makes it cell text.
bool ends_with_border(std::string_view line)
{
    if (line.empty() || line.back() != '|')
        return false;
    // An odd count of backslashes before the pipe escapes it: "a\|" keeps the pipe as text, while
    // "a\\|" ends with a border.
    size_t backslashes = 0;
    for (size_t i = line.size() - 1; i > 0 && line[i - 1] == '\\'; --i)
        ++backslashes;
    return backslashes % 2 == 0;
}

std::vector<std::string_view> split_row(std::string_view line)
{
    // All leading pipes and all bare trailing ones go, so "||a||" is the single cell "a". The rest
    // splits at unescaped pipes, and escapes are left for parse_inline_runs.
    line = trim(line);
    while (!line.empty() && line.front() == '|')
        line.remove_prefix(1);
    while (ends_with_border(line))
        line.remove_suffix(1);
    std::vector<std::string_view> cells;
    while (true) {
        size_t bar = find_unescaped(line, "|");
        cells.push_back(trim(line.substr(0, bar)));
        if (bar == std::string_view::npos)
            break;
        line.remove_prefix(bar + 1);
    }
    return cells;
}

// Each cell must be dashes with optional colons at either end, as in ":---:". Rows passing this
// are dropped wherever they stand in the table.
bool is_separator_row(const std::vector<std::string_view>& cells)
{
    for (std::string_view cell : cells) {
        while (!cell.empty() && cell.front() == ':')
            cell.remove_prefix(1);
        while (!cell.empty() && cell.back() == ':')
            cell.remove_suffix(1);
        if (cell.empty() || cell.find_first_not_of('-') != std::string_view::npos)
            return false;
    }
    return true;
}

// A cell's pieces between "<br" tags outside spans: after "<br", white space,
// one optional "/", white space and one optional ">" belong to the tag. A
// "<br" inside a span is a line feed of that run (the export writes a run's
// line feed in a cell inside an empty span), so it stays in its paragraph.
std::vector<std::string_view> split_cell_lines(std::string_view cell)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    size_t spans = 0;
    size_t i = 0;
    while (i < cell.size()) {
        if (is_escape_at(cell, i)) {
            i += 2;
        } else if (cell.substr(i, 5) == "<span") {
            ++spans;
            i += 5;
        } else if (cell.substr(i, 7) == "</span>") {
            // A stray "</span>" leaves the count at zero.
            spans -= spans > 0 ? 1 : 0;
            i += 7;
        } else if (spans == 0 && cell.substr(i, 3) == "<br") {
            // For "a<br/>b" the pieces are "a" and "b". A trailing "<br>" leaves an empty last
            // piece, which becomes an empty paragraph.
            pieces.push_back(cell.substr(start, i - start));
            i += 3;
            while (i < cell.size() && is_ascii_space(cell[i]))
                ++i;
            if (i < cell.size() && cell[i] == '/')
                ++i;
            while (i < cell.size() && is_ascii_space(cell[i]))
                ++i;
            if (i < cell.size() && cell[i] == '>')
                ++i;
            start = i;
        } else {
            ++i;
        }
    }
    pieces.push_back(cell.substr(start));
    return pieces;
}

std::optional<note::TableBlock> read_table(const std::vector<std::string_view>& lines, const Palette& palette)
{
    std::vector<std::vector<std::string_view>> rows;
    for (std::string_view line : lines) {
        auto cells = split_row(line);
        if (!is_separator_row(cells))
            rows.push_back(std::move(cells));
    }
    // A table made only of separator rows yields no block, and its lines are dropped.
    if (rows.empty())
        return std::nullopt;
    // Rows are padded with empty cells to the widest row. Rows of two and three cells give three
    // columns, and the first row gains an empty third cell.
    size_t columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, row.size());
    note::TableBlock table;
    table.col_widths.assign(columns, table_column_width);
    table.borders = true;
    for (auto& cells : rows) {
        cells.resize(columns);
        note::TableRow row;
        for (std::string_view cell : cells) {
            note::TableCell table_cell;
            for (std::string_view piece : split_cell_lines(cell))
                table_cell.blocks.push_back(make_paragraph(parse_inline_runs(piece, RunStyle {}, palette)));
            row.cells.push_back(std::move(table_cell));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (true) {
        size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        // Trailing "\r" bytes go, so CRLF text reads like LF text. A final "\n" yields one last
        // empty line, which is skipped as blank.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (feed == std::string_view::npos)
            return lines;
        text.remove_prefix(feed + 1);
    }
}

} // namespace

note::Paragraph make_paragraph(
    std::vector<note::Run> runs, uint8_t indent, std::optional<std::string> bullet, std::string align)
{
    note::Paragraph paragraph;
    paragraph.indent = indent;
    paragraph.bullet = std::move(bullet);
    paragraph.align = std::move(align);
    paragraph.runs = std::move(runs);
    if (paragraph.runs.empty())
        paragraph.runs.push_back(note::Run {});
    return paragraph;
}

std::vector<note::Block> read_text_section(std::string_view section, const Palette& palette)
{
    std::vector<note::Block> blocks;
    std::vector<std::string_view> lines = split_lines(section);
    std::optional<std::string> bullet_style;
    std::optional<std::string> pending_align;
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        if (trim(line).empty())
            continue;
        if (auto bullets = mark_line_value(line, "bullets")) {
            // The style then holds for every following "- " line, across blank lines, until a
            // plain paragraph or a table. An empty value means "disc".
            bullet_style = bullets->empty() ? "disc" : *bullets;
            continue;
        }
        if (auto align = mark_line_value(line, "align")) {
            pending_align = align->empty() ? "left" : *align;
            continue;
        }
        // Any other line opening with a mark is skipped whole, text after the mark included.
        if (trim_start(line).substr(0, 7) == "<!--tn:")
            continue;
        if (is_table_line(line)) {
            std::vector<std::string_view> table_lines;
            while (n < lines.size() && is_table_line(lines[n]))
                table_lines.push_back(lines[n++]);
            // Step back one line, since the loop's ++n would otherwise skip the first line after
            // the table.
            --n;
            if (auto table = read_table(table_lines, palette))
                blocks.emplace_back(std::move(*table));
            bullet_style.reset();
            pending_align.reset();
            continue;
        }
        size_t spaces = line.find_first_not_of(' ');
        // The note keeps indents in one byte; deeper indents keep their
        // remaining spaces as text.
        size_t indent = std::min<size_t>(spaces / 2, std::numeric_limits<uint8_t>::max());
        // Two spaces make one level. Four spaces before "- a" give a bullet at indent 2, while
        // five give indent 2 with " - a" left over, which is a plain paragraph keeping that space.
        std::string_view rest = line.substr(indent * 2);
        std::string align = pending_align.value_or("left");
        pending_align.reset();
        if (rest.size() >= 2 && rest.substr(0, 2) == "- ") {
            blocks.emplace_back(make_paragraph(parse_inline_runs(rest.substr(2), RunStyle {}, palette),
                static_cast<uint8_t>(indent), bullet_style.value_or("disc"), std::move(align)));
        } else {
            // A plain paragraph ends the bullet list, so later "- " lines start again from "disc"
            // unless a bullets mark comes first.
            bullet_style.reset();
            blocks.emplace_back(make_paragraph(parse_inline_runs(rest, RunStyle {}, palette),
                static_cast<uint8_t>(indent), std::nullopt, std::move(align)));
        }
    }
    return blocks;
}

} // namespace tn::md_import
