/*
 * Declares the text-block records and the traits that tie each of them to the generic JSON record
 * code. Each RecordTraits specialization gives a record's name, its field table of keys, member
 * pointers and required, optional or defaulted rules, and the member that holds undeclared keys.
 * FamilyTraits names "kind" as the tag whose string picks the Block alternative by its index in
 * `kinds`. Runs nest in paragraphs, paragraphs in table cells, cells in rows and rows in a table
 * block, and each level reads the next through RecordOf.
 */
#pragma once

// Text blocks: the content of a text window. A block is a paragraph ("p") or
// a table ("table"); a table's cells hold paragraphs only. All six records
// are open: keys they do not declare are kept and written back, sorted in
// among the declared ones (these records are written as parsed values).

#include "records/json/fields.h"
#include "records/json/value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tn::note {

// A span of text with one set of formatting; each boolean flag defaults to false in the field
// table below.
struct Run {
    std::string text;
    bool b = false;
    bool i = false;
    bool u = false;
    bool s = false;
    bool sub = false;
    bool sup = false;
    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<std::string> color;
    std::optional<std::string> hl;
    bool math = false;
    json::Object kept;

    friend bool operator==(const Run&, const Run&) = default;
};

struct Paragraph {
    // As a uint8_t the indent holds 0 to 255.
    uint8_t indent = 0;
    std::optional<std::string> bullet;
    // Matches the field table's default "left", so a paragraph built in code and one read without
    // "align" agree.
    std::string align = "left";
    std::vector<Run> runs;
    json::Object kept;

    friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

struct TableCell {
    std::vector<Paragraph> blocks;
    json::Object kept;

    friend bool operator==(const TableCell&, const TableCell&) = default;
};

struct TableRow {
    std::vector<TableCell> cells;
    json::Object kept;

    friend bool operator==(const TableRow&, const TableRow&) = default;
};

struct TableBlock {
    // Column widths; nothing here ties their count to the number of cells in a row.
    std::vector<double> col_widths;
    std::vector<TableRow> rows;
    // True by default here and in the field table, which gives it no Emit rule, unlike the flags
    // of Run.
    bool borders = true;
    json::Object kept;

    friend bool operator==(const TableBlock&, const TableBlock&) = default;
};

// Kinds by index: 0 "p", 1 "table".
using Block = std::variant<Paragraph, TableBlock>;

// The written form of one block: "kind" beside the kind's members.
json::Value block_to_value(const Block& block);
// A paragraph of a table cell: no "kind" of its own (a kept one is written).
json::Value paragraph_to_value(const Paragraph& paragraph);
json::Value run_to_value(const Run& run);

} // namespace tn::note

namespace tn::json {

template<>
struct RecordTraits<note::Run> {
    static constexpr std::string_view name = "Run";
    static constexpr bool array_form = false;
    static constexpr Object note::Run::*kept = &note::Run::kept;
    static const auto& fields()
    {
        using note::Run;
        // Only "text" is required; every other key may be absent and takes its default or stays
        // nullopt.
        static const auto table = std::make_tuple(required<Text>("text", &Run::text),
            defaulted<Bool>("b", &Run::b, false, Emit::WhenTrue), defaulted<Bool>("i", &Run::i, false, Emit::WhenTrue),
            defaulted<Bool>("u", &Run::u, false, Emit::WhenTrue), defaulted<Bool>("s", &Run::s, false, Emit::WhenTrue),
            defaulted<Bool>("sub", &Run::sub, false, Emit::WhenTrue),
            defaulted<Bool>("sup", &Run::sup, false, Emit::WhenTrue), optional<Text>("font", &Run::font),
            optional<F64>("size", &Run::size), optional<Text>("color", &Run::color), optional<Text>("hl", &Run::hl),
            defaulted<Bool>("math", &Run::math, false, Emit::WhenTrue));
        return table;
    }
};

template<>
struct RecordTraits<note::Paragraph> {
    static constexpr std::string_view name = "Paragraph";
    static constexpr bool array_form = false;
    static constexpr Object note::Paragraph::*kept = &note::Paragraph::kept;
    static const auto& fields()
    {
        using note::Paragraph;
        // "runs" must be present even when empty; a missing indent or align falls back to 0 or
        // "left".
        static const auto table = std::make_tuple(defaulted<U8>("indent", &Paragraph::indent, 0),
            optional<Text>("bullet", &Paragraph::bullet), defaulted<Text>("align", &Paragraph::align, "left"),
            required<ListOf<RecordOf<note::Run>>>("runs", &Paragraph::runs));
        return table;
    }
};

template<>
struct RecordTraits<note::TableCell> {
    static constexpr std::string_view name = "TableCell";
    static constexpr bool array_form = false;
    static constexpr Object note::TableCell::*kept = &note::TableCell::kept;
    static const auto& fields()
    {
        // Cell paragraphs are read through RecordOf rather than Tagged, so no "kind" is needed to
        // read one.
        static const auto table
            = std::make_tuple(required<ListOf<RecordOf<note::Paragraph>>>("blocks", &note::TableCell::blocks));
        return table;
    }
};

template<>
struct RecordTraits<note::TableRow> {
    static constexpr std::string_view name = "TableRow";
    static constexpr bool array_form = false;
    static constexpr Object note::TableRow::*kept = &note::TableRow::kept;
    static const auto& fields()
    {
        static const auto table
            = std::make_tuple(required<ListOf<RecordOf<note::TableCell>>>("cells", &note::TableRow::cells));
        return table;
    }
};

template<>
struct RecordTraits<note::TableBlock> {
    static constexpr std::string_view name = "TableBlock";
    static constexpr bool array_form = false;
    static constexpr Object note::TableBlock::*kept = &note::TableBlock::kept;
    static const auto& fields()
    {
        using note::TableBlock;
        static const auto table = std::make_tuple(required<ListOf<F64>>("col_widths", &TableBlock::col_widths),
            required<ListOf<RecordOf<note::TableRow>>>("rows", &TableBlock::rows),
            defaulted<Bool>("borders", &TableBlock::borders, true));
        return table;
    }
};

template<>
struct FamilyTraits<note::Block> {
    static constexpr std::string_view name = "Block";
    static constexpr std::string_view tag = "kind";
    // A string's index here is the index of its alternative in Block, so "p" reads as Paragraph
    // and "table" as TableBlock; the two lists must change together.
    static constexpr std::array<std::string_view, 2> kinds { "p", "table" };
    static constexpr bool index_in_buffered_data = true;
    static note::Block& get(note::Block& block) { return block; }
    static const note::Block& get(const note::Block& block) { return block; }
};

} // namespace tn::json
