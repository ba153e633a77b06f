/*
 * Writes a note as Markdown that can be read back. Each item is preceded by an HTML comment mark
 * "<!--tn:kind name=value ...-->" and followed by its readable form. export_markdown writes the
 * optional title, a doc mark and a palette mark, and MarkdownWriter then follows the reading
 * order. Each item's rectangle goes into a RelationIndex after its rel phrase is taken, so phrases
 * refer only to earlier items. Arrows joining two anchors are gathered into an edges section after
 * all items, and an optional geometry block closes the text.
 */
#include "src/export/export_markdown.h"

#include "records/note/time.h"
#include "src/export/export_text.h"
#include "src/export/geometry_block.h"
#include "src/export/markdown_runs.h"
#include "src/export/measures.h"
#include "src/export/reading_order.h"
#include "src/export/relation_index.h"
#include "src/search/pdf_text_cache.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tn::exporting {

namespace {

// A mark's attribute. Values never carry "-->", which would end the mark;
// quoted ones never carry a double quote, which would end the value early
// and let the rest be read as further attributes.
struct Attribute {
    std::string name;
    std::string value;
    bool quoted = false;
};

Attribute bare(std::string name, std::string value)
{
    return { std::move(name), std::move(value), false };
}
Attribute quoted(std::string name, std::string value)
{
    return { std::move(name), std::move(value), true };
}

std::string mark(std::string_view kind, const std::vector<Attribute>& attributes)
{
    // Every value has "-->" turned into "--&gt;", and quoted values also turn double quotes into
    // single ones. Names and bare values are otherwise written as given.
    std::string out = "<!--tn:";
    out += kind;
    for (const Attribute& a : attributes) {
        std::string value = replace_all(a.value, "-->", "--&gt;");
        out += ' ';
        out += a.name;
        out += '=';
        if (a.quoted)
            out += '"' + replace_all(value, "\"", "'") + '"';
        else
            out += value;
    }
    return out + "-->";
}

// Bullets and align carry one bare value and no names.
std::string value_mark(std::string_view kind, const std::string& value)
{
    // Unlike mark, this ends the line itself.
    return "<!--tn:" + std::string(kind) + " " + replace_all(value, "-->", "--&gt;") + "-->\n";
}

std::string whole_number(double v)
{
    // Rounds in the current rounding mode, which by default sends 12.5 to 12; infinities and NaN
    // give "0".
    double r = std::nearbyint(v);
    if (!std::isfinite(r))
        return "0";
    return std::to_string(static_cast<long long>(r));
}

std::string join(const std::vector<std::string>& parts, std::string_view between)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += between;
        out += parts[i];
    }
    return out;
}

// Facts measured once per note for the text windows' marks.
struct TextMeasures {
    // These defaults stand when the note has no texts or no runs; 14.3 is 1.3 times the default
    // size 11.
    double median_width = 340;
    double heading_threshold = 14.3;
};

TextMeasures measure_texts(const std::vector<note::CanvasObject>& objects)
{
    TextMeasures measures;
    std::vector<double> widths;
    std::map<long long, size_t> sizes;
    for (const note::CanvasObject& object : objects) {
        const auto* text = std::get_if<note::TextObject>(&object);
        if (!text)
            continue;
        widths.push_back(text->width);
        for_each_run(text->blocks, [&](const note::Run& run) {
            // Sizes are counted in tenths, so 10.96 and 11.04 both count as 110, and a missing
            // size counts as 11.
            double tenths = std::round(run.size.value_or(11) * 10);
            ++sizes[std::isfinite(tenths) ? static_cast<long long>(tenths) : 110];
        });
    }
    if (!widths.empty()) {
        // Widths that are not numbers sort last, so the order stays strict.
        std::sort(widths.begin(), widths.end(), [](double a, double b) {
            if (std::isnan(a) || std::isnan(b))
                return !std::isnan(a) && std::isnan(b);
            return a < b;
        });
        // Takes the upper median: widths 100, 200, 300 and 400 give 300.
        measures.median_width = widths[widths.size() / 2];
    }
    // Of equally frequent sizes the smallest sets the threshold.
    size_t best = 0;
    for (const auto& [size, count] : sizes) {
        if (count > best) {
            best = count;
            // The map is ascending and only a strictly larger count replaces the choice. So 11 and
            // 14, each used five times, give 11 × 1.3 = 14.3.
            measures.heading_threshold = static_cast<double>(size) / 10 * 1.3;
        }
    }
    return measures;
}

std::string size_class(double width, double median)
{
    // With median 340, widths under 204 are narrow and those over 510 are wide. A NaN median makes
    // every width medium.
    if (std::isnan(width))
        return "medium";
    if (width < 0.6 * median)
        return "narrow";
    if (width > 1.5 * median)
        return "wide";
    return "medium";
}

std::optional<std::string> text_role(const note::TextObject& text, double heading_threshold)
{
    // Every run must name a font that maps to the mono face; a text with no runs also counts as
    // code.
    bool all_mono = true;
    for_each_run(text.blocks, [&](const note::Run& run) {
        if (!run.font || builtin_font_for(run.font) != FontClass::Mono)
            all_mono = false;
    });
    if (all_mono)
        return "code";
    // Only the first paragraph decides the heading role. Its longest non-blank run, with later
    // runs winning ties, must be bold and at least the threshold size; tables before it are passed
    // over.
    for (const note::Block& block : text.blocks) {
        const auto* paragraph = std::get_if<note::Paragraph>(&block);
        if (!paragraph)
            continue;
        const note::Run* longest = nullptr;
        for (const note::Run& run : paragraph->runs) {
            if (!is_blank_text(run.text) && (!longest || run.text.size() >= longest->text.size()))
                longest = &run;
        }
        if (longest && longest->b && longest->size.value_or(11) >= heading_threshold)
            return "heading";
        return std::nullopt;
    }
    return std::nullopt;
}

class MarkdownWriter {
public:
    // Anchors and labels are kept in parallel vectors, so one index from connector_ends reads
    // both.
    MarkdownWriter(const NoteContents& note, const ColourWords& words)
        : m_note(note)
        , m_objects(note.document.canvas.objects.readable)
        , m_words(words)
        , m_measures(measure_texts(m_objects))
    {
        for (const note::CanvasObject& object : m_objects) {
            if (auto anchor = anchor_box(object)) {
                m_anchors.push_back(std::move(*anchor));
                m_anchor_labels.push_back(anchor_label(object));
            }
        }
    }

    void write_items(std::string& out)
    {
        // Sketch items index order.sketches, and all others index the readable objects.
        ReadingOrder order = reading_order(m_objects);
        for (const ReadingItem& item : order.items) {
            if (item.kind == ReadingItem::Kind::Sketch) {
                write_sketch(out, order.sketches[item.index], item.rect);
                continue;
            }
            const note::CanvasObject& object = m_objects[item.index];
            std::visit([&](const auto& o) { write(out, o, item.rect); }, object);
        }
        if (!m_edges.empty()) {
            out += "<!--tn:edges-->\n";
            for (const auto& [from, to] : m_edges)
                out += from + " -> " + to + "\n";
            out += "\n";
        }
    }

private:
    std::string rel(const Rect& rect) const { return m_relations.relation_phrase(rect); }
    void place(std::string id, std::string label, const Rect& rect)
    {
        m_relations.place({ std::move(id), std::move(label), rect });
    }

    static std::string anchor_label(const note::CanvasObject& object)
    {
        if (const auto* text = std::get_if<note::TextObject>(&object))
            return text_label(text->blocks).value_or("");
        if (const auto* image = std::get_if<note::ImageObject>(&object))
            return media_label(image->media);
        if (const auto* file = std::get_if<note::FileObject>(&object))
            return file->name;
        return {};
    }

    void write(std::string& out, const note::TextObject& text, const Rect& rect)
    {
        // The phrase is taken before this text is placed, so it never relates the text to itself.
        std::string phrase = rel(rect);
        std::vector<Attribute> attributes { bare("id", text.id) };
        bool is_blank = text_is_empty(text.blocks);
        std::optional<std::string> label = is_blank ? std::nullopt : text_label(text.blocks);
        if (label)
            attributes.push_back(quoted("label", *label));
        if (!is_blank) {
            if (auto role = text_role(text, m_measures.heading_threshold))
                attributes.push_back(bare("role", *role));
        }
        attributes.push_back(quoted("rel", phrase));
        attributes.push_back(bare("size", size_class(text.width, m_measures.median_width)));
        // A blank text still gets a mark, with empty=1 and no label or role, and is placed with an
        // empty label.
        if (is_blank)
            attributes.push_back(bare("empty", "1"));
        out += mark("text", attributes);
        if (is_blank) {
            out += "\n\n";
        } else {
            out += "\n";
            write_blocks(out, text.blocks);
        }
        place(text.id, label.value_or(""), rect);
    }

    void write_blocks(std::string& out, const std::vector<note::Block>& blocks)
    {
        // The bullet style the import would give the next "- " line: it
        // carries a style across items, drops it after a plain line or a
        // table and falls back to "disc".
        std::optional<std::string> import_bullet;
        for (const note::Block& block : blocks) {
            if (const auto* paragraph = std::get_if<note::Paragraph>(&block)) {
                write_paragraph(out, *paragraph, import_bullet);
                continue;
            }
            const auto& table = std::get<note::TableBlock>(block);
            // An empty table writes nothing and keeps the bullet style; a written table resets it.
            if (table.rows.empty())
                continue;
            write_table(out, table);
            import_bullet.reset();
        }
    }

    void write_paragraph(std::string& out, const note::Paragraph& paragraph, std::optional<std::string>& import_bullet)
    {
        std::string runs = markdown_runs(paragraph.runs, m_words);
        std::string prefix;
        // Each indent level adds two spaces.
        for (int i = 0; i < paragraph.indent; ++i)
            prefix += "  ";
        if (paragraph.bullet) {
            // A mark is written only when the style differs from what the import assumes. The
            // first disc bullet needs none; a bullet styled, say, "square" gets one, and further
            // square bullets need none until a line with text resets the style.
            if (import_bullet.value_or("disc") != *paragraph.bullet) {
                out += value_mark("bullets", *paragraph.bullet);
                import_bullet = *paragraph.bullet;
            }
        } else if (!is_blank_text(runs)) {
            // The import skips blank lines, so only a line with text ends a list.
            import_bullet.reset();
        }
        // An alignment waits for the next line with text on the way back, so a
        // blank paragraph must not leave one for the paragraph after it.
        bool line_has_text = paragraph.bullet || !is_blank_text(runs);
        if (!paragraph.align.empty() && paragraph.align != "left" && line_has_text)
            out += value_mark("align", paragraph.align);
        if (paragraph.bullet)
            out += prefix + "- " + runs;
        else if (runs.rfind("- ", 0) == 0)
            out += prefix + "\\" + runs;
        else if (runs.rfind(' ', 0) == 0)
            // Leading spaces would read back as an indent; an empty span
            // ends the indent before the text's own spaces.
            out += prefix + "<span ow=\"\"></span>" + runs;
        else
            out += prefix + runs;
        out += "\n\n";
    }

    void write_table(std::string& out, const note::TableBlock& table)
    {
        std::vector<std::string> lines;
        for (const note::TableRow& row : table.rows) {
            std::vector<std::string> cells;
            for (const note::TableCell& cell : row.cells) {
                std::vector<std::string> pieces;
                for (const note::Paragraph& paragraph : cell.blocks)
                    pieces.push_back(markdown_runs(paragraph.runs, m_words, cell_line_break));
                cells.push_back(join(pieces, "<br>"));
            }
            lines.push_back("| " + join(cells, " | ") + " |");
            if (lines.size() == 1) {
                // A separator without dashes would come back as a row of its
                // own, so a table without column widths takes its first row's count.
                size_t n = table.col_widths.size();
                // A table without column widths whose first row has three cells gets "| --- | ---
                // | --- |".
                if (n == 0)
                    n = std::max<size_t>(row.cells.size(), 1);
                lines.push_back("| " + join(std::vector<std::string>(n, "---"), " | ") + " |");
            }
        }
        out += join(lines, "\n") + "\n\n";
    }

    void write(std::string& out, const note::ImageObject& image, const Rect& rect)
    {
        out += mark("image", { bare("id", image.id), quoted("rel", rel(rect)) });
        std::string label = media_label(image.media);
        // The image is referenced by its object id, not by its media key.
        out += "\n![" + guard_marks(label) + "](media ref: " + guard_marks(image.id) + ")\n\n";
        place(image.id, label, rect);
    }

    void write(std::string& out, const note::DrawingObject& drawing, const Rect& rect)
    {
        if (const auto* arrow = std::get_if<note::Arrow>(&drawing.item)) {
            write_arrow(out, drawing, *arrow, rect);
            return;
        }
        std::string kind = "stroke";
        std::string colour;
        std::vector<std::string> encloses;
        if (const auto* stroke = std::get_if<note::Stroke>(&drawing.item)) {
            colour = stroke->color;
        } else {
            const auto& shape = std::get<note::Shape>(drawing.item);
            kind = shape.shape;
            colour = shape.color;
            // A shape lists the already placed items inside its rectangle before it is placed
            // itself; strokes list none.
            encloses = m_relations.enclosed_references(rect);
        }
        std::vector<Attribute> attributes { bare("id", drawing.id), quoted("label", kind), quoted("rel", rel(rect)),
            bare("kind", kind), bare("color", export_colour_name(colour, m_words)) };
        if (!encloses.empty())
            attributes.push_back(quoted("encloses", join(encloses, ", ")));
        out += mark("drawing", attributes) + "\n\n";
        place(drawing.id, kind, rect);
    }

    void write_sketch(std::string& out, const Sketch& sketch, const Rect& rect)
    {
        out += mark("drawing",
                   { bare("id", sketch.id), quoted("label", "sketch"), quoted("rel", rel(rect)), bare("kind", "sketch"),
                       bare("n", std::to_string(sketch.count)),
                       bare("color", export_colour_name(sketch.color, m_words)) })
            + "\n\n";
        place(sketch.id, "sketch", rect);
    }

    std::string end_reference(size_t anchor) const
    {
        const std::string& label = m_anchor_labels[anchor];
        // Gives id(label), e.g. t3(Plan), or the bare id when the anchor has no label.
        return label.empty() ? m_anchors[anchor].id : m_anchors[anchor].id + "(" + label + ")";
    }

    void write_arrow(std::string& out, const note::DrawingObject& drawing, const note::Arrow& arrow, const Rect& rect)
    {
        // The arrow's ends are relative to its object, so the object's position is added before
        // they are matched to anchors.
        double tx = arrow.tail.x + drawing.x, ty = arrow.tail.y + drawing.y;
        double hx = arrow.head.x + drawing.x, hy = arrow.head.y + drawing.y;
        auto [from, to] = connector_ends(tx, ty, hx, hy, m_anchors);
        std::vector<Attribute> attributes { bare("id", drawing.id), quoted("rel", rel(rect)) };
        if (from)
            attributes.push_back(bare("from", end_reference(*from)));
        if (to)
            attributes.push_back(bare("to", end_reference(*to)));
        attributes.push_back(quoted("tail", whole_number(tx) + "," + whole_number(ty)));
        attributes.push_back(quoted("head", whole_number(hx) + "," + whole_number(hy)));
        attributes.push_back(bare("color", export_colour_name(arrow.color, m_words)));
        out += mark("connector", attributes) + "\n\n";
        // An arrow from an anchor back to the same anchor is left out of the edges list, though
        // its mark still carries from and to.
        if (from && to && m_anchors[*from].id != m_anchors[*to].id)
            m_edges.emplace_back(m_anchors[*from].id, m_anchors[*to].id);
        place(drawing.id, "arrow", rect);
    }

    void write(std::string& out, const note::PdfObject& pdf, const Rect& rect)
    {
        std::vector<std::string> numbers;
        for (uint32_t page : pdf.pages)
            numbers.push_back(std::to_string(page));
        std::string pages = join(numbers, ", ");
        out += mark("pdf", { bare("id", pdf.id), quoted("rel", rel(rect)), quoted("pages", pages) });
        out += "\n\nPDF, pages " + pages + ".\n\n";
        auto bytes = m_note.media.find(pdf.media);
        if (bytes != m_note.media.end()) {
            app::PageTexts texts = search::pdf_media_text(pdf.media, bytes->second);
            // Page texts follow the object's page order; a page with no extracted text is skipped.
            for (uint32_t page : pdf.pages) {
                auto text = texts.find(page);
                if (text != texts.end() && !text->second.empty())
                    out += "#### PDF page " + std::to_string(page) + "\n\n" + guard_marks(text->second) + "\n\n";
            }
        }
        place(pdf.id, "pdf", rect);
    }

    void write(std::string& out, const note::FileObject& file, const Rect& rect)
    {
        out += mark("file", { bare("id", file.id), quoted("rel", rel(rect)), quoted("name", file.name) });
        out += "\nAttached file: " + guard_marks(file.name) + " (" + format_file_size(file.size) + ").\n\n";
        place(file.id, file.name, rect);
    }

    // Folds write nothing and leave no box.
    void write(std::string&, const note::GroupObject&, const Rect&) { }

    const NoteContents& m_note;
    const std::vector<note::CanvasObject>& m_objects;
    const ColourWords& m_words;
    TextMeasures m_measures;
    std::vector<AnchorBox> m_anchors;
    std::vector<std::string> m_anchor_labels;
    RelationIndex m_relations;
    // write_arrow fills this, and write_items writes it out.
    std::vector<std::pair<std::string, std::string>> m_edges;
};

} // namespace

Result<std::string> export_markdown(const NoteContents& note, const std::string& name, const ExportOptions& options)
{
    const std::vector<note::CanvasObject>& objects = note.document.canvas.objects.readable;
    std::string out;
    // A blank title writes no header.
    if (options.title_header && !is_blank_text(*options.title_header))
        out += "# " + guard_marks(*options.title_header) + "\n\n";

    std::string title = name;
    // Double quotes are dropped from the name, whereas quoted would turn them into single ones.
    title.erase(std::remove(title.begin(), title.end(), '"'), title.end());
    // Only the first ten characters of the formatted creation time are kept.
    std::string created = note::format_timestamp(note.document.meta.created).substr(0, 10);
    out += mark("doc", { bare("v", "1"), quoted("note", title), bare("created", created) }) + "\n\n";

    // The colour words are built once from all objects and shared by the palette mark and every
    // color attribute.
    ColourWords words = build_colour_words(objects);
    out += palette_mark(objects, words);

    MarkdownWriter(note, words).write_items(out);

    // The geometry block comes after the edges, as a fenced tn-geo block behind its own mark.
    if (options.geometry_block) {
        out += "<!--tn:geometry-->\n```tn-geo\n";
        out += geometry_block_json(write_geometry_block(objects, note.media));
        out += "\n```\n";
    }
    return out;
}

} // namespace tn::exporting
