/*
 * Builds an imported note from exported Markdown text. Without any mark the whole text becomes one
 * plain window, and marks without a "doc" header are refused. Otherwise the marks are walked once
 * in order: the first header gives title, creation time and version, text and image marks become
 * pending objects, other kinds fill the import lists, the palette mark sets the colours for text
 * read after it, and the first geometry mark's block is kept. That block is then applied, the
 * objects placed and stacked, and the lists turned into warnings.
 */
#include "src/md_import/markdown_note.h"

#include "records/text/ascii.h"
#include "src/md_import/inline_runs.h"
#include "src/md_import/marks.h"
#include "src/md_import/scan.h"
#include "src/md_import/text_section.h"
#include "src/note/note_archive.h"

#include <array>

namespace tn::md_import {

namespace {

// UTF-8 byte order mark, removed before marks are searched.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
// Separator between notes merged into one file; a window's text is cut before it when the next
// note's header follows.
constexpr std::string_view merged_separator = "\n---\n";

// Kinds whose mark ends the section of the text window before it. A file's
// mark is among them: its "Attached file" line is no part of the window.
constexpr std::array<std::string_view, 9> section_ends { "doc", "pdf", "text", "edges", "image", "drawing", "geometry",
    "connector", "file" };

bool ends_section(const std::string& kind)
{
    for (std::string_view end : section_ends)
        if (kind == end)
            return true;
    return false;
}

std::string join(const std::vector<std::string>& ids)
{
    std::string out;
    for (const std::string& id : ids)
        out += (out.empty() ? "" : ", ") + id;
    return out;
}

bool is_digits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An RFC 3339 time, else a plain date at midnight UTC.
std::optional<note::Timestamp> read_created(std::string_view value)
{
    if (auto time = note::parse_timestamp(value); time.is_ok())
        return time.value();
    // A ten-character value counts as a date only with four, two and two digits around "-"; it is
    // then parsed with a midnight UTC time added.
    if (value.size() == 10 && value[4] == '-' && value[7] == '-' && is_digits(value.substr(0, 4))
        && is_digits(value.substr(5, 2)) && is_digits(value.substr(8, 2))) {
        if (auto midnight = note::parse_timestamp(std::string(value) + "T00:00:00Z"); midnight.is_ok())
            return midnight.value();
    }
    return std::nullopt;
}

std::string mark_id(const MarkdownMark& mark, char letter)
{
    auto id = mark.attributes.find("id");
    if (id != mark.attributes.end()) {
        std::string trimmed(trim(id->second));
        if (!trimmed.empty())
            return trimmed;
    }
    // A missing or blank id gets a fresh one from note::new_object_id with the kind's letter.
    return note::new_object_id(letter);
}

const std::string* attribute(const MarkdownMark& mark, const std::string& key)
{
    auto found = mark.attributes.find(key);
    return found == mark.attributes.end() ? nullptr : &found->second;
}

// From the text mark's end to the next mark that starts another object.
std::string_view text_section(std::string_view text, const std::vector<MarkdownMark>& marks, size_t index)
{
    size_t end = text.size();
    bool before_header = false;
    for (size_t next = index + 1; next < marks.size(); ++next) {
        // Kinds not in section_ends, such as the palette, do not end the section, so the search
        // goes past them.
        if (ends_section(marks[next].kind)) {
            end = marks[next].start;
            before_header = marks[next].kind == "doc";
            break;
        }
    }
    std::string_view section = text.substr(marks[index].end, end - marks[index].end);
    if (before_header) {
        // Only the last separator in the section is cut, with everything after it.
        size_t separator = section.rfind(merged_separator);
        if (separator != std::string_view::npos)
            section = section.substr(0, separator);
    }
    // In front only line ends are stripped, so the first line keeps its leading spaces; at the end
    // spaces, tabs and line ends go.
    while (!section.empty() && (section.front() == '\r' || section.front() == '\n'))
        section.remove_prefix(1);
    while (!section.empty()
        && (section.back() == '\t' || section.back() == '\n' || section.back() == '\r' || section.back() == ' '))
        section.remove_suffix(1);
    return section;
}

ImportedNote plain_note(std::string_view text)
{
    ImportedNote imported;
    imported.document = note::new_note_document().document;
    // The trimmed text becomes the single run of one paragraph, with no inline markup read; blank
    // text gives a note without objects.
    std::string_view body = trim(text);
    if (body.empty())
        return imported;
    note::Run run;
    run.text = std::string(body);
    note::TextObject window = make_text_object("t1", { note::Block(make_paragraph({ run })) });
    // Placed at 48, 48 with z 1 rather than at the make_text_object defaults.
    window.x = 48;
    window.y = 48;
    window.z = 1;
    imported.document.canvas.objects.readable.emplace_back(std::move(window));
    return imported;
}

} // namespace

Result<ImportedNote> parse_markdown_note(std::string_view text)
{
    if (text.substr(0, byte_order_mark.size()) == byte_order_mark)
        text.remove_prefix(byte_order_mark.size());
    std::vector<MarkdownMark> marks = find_marks(text);
    if (marks.empty())
        return plain_note(text);
    bool has_header = false;
    for (const MarkdownMark& mark : marks)
        has_header = has_header || mark.kind == "doc";
    // Marks without a header are refused rather than read as plain text.
    if (!has_header)
        return Error(std::string(no_header_text));

    ImportedNote imported;
    imported.document = note::new_note_document().document;
    ImportLists lists;
    std::vector<PendingObject> pending;
    Palette palette;
    std::optional<GeometryBlock> geometry;
    bool header_seen = false, newer_version = false, stopped = false;

    for (size_t index = 0; index < marks.size(); ++index) {
        const MarkdownMark& mark = marks[index];
        if (mark.kind == "doc") {
            // A second header starts another note; it and every mark after it are ignored, and a
            // warning says so.
            if (header_seen) {
                stopped = true;
                break;
            }
            header_seen = true;
            if (const std::string* name = attribute(mark, "note")) {
                // The export writes "-->" inside a quoted value as "--&gt;"
                // so that the comment does not end early.
                std::string title(trim(text::replace_all(*name, "--&gt;", "-->")));
                if (!title.empty())
                    imported.title = std::move(title);
            }
            if (const std::string* created = attribute(mark, "created")) {
                if (auto time = read_created(trim(*created)))
                    imported.document.meta.created = *time;
            }
            if (const std::string* version = attribute(mark, "v"))
                newer_version = *version != "1";
        } else if (mark.kind == "text") {
            std::string id = mark_id(mark, 't');
            // The section is read with the palette as it stands now, so a palette mark further
            // down does not colour it.
            auto blocks = read_text_section(text_section(text, marks, index), palette);
            // Only the first text or image with a given id is kept; a later one is dropped.
            if (lists.used_ids.insert(id).second)
                pending.push_back({ make_text_object(id, std::move(blocks)) });
        } else if (mark.kind == "image") {
            std::string id = mark_id(mark, 'i');
            if (lists.used_ids.insert(id).second) {
                note::ImageObject image;
                image.id = id;
                // Images start at 300 by 200 until geometry gives other sizes.
                image.width = 300;
                image.height = 200;
                pending.push_back({ std::move(image) });
            }
        } else if (mark.kind == "pdf") {
            // PDFs and files only go on their lists; no object is made for them.
            lists.pdf_objects.push_unique(mark_id(mark, 'p'));
        } else if (mark.kind == "file") {
            lists.files.push_unique(mark_id(mark, 'f'));
        } else if (mark.kind == "drawing" || mark.kind == "connector") {
            std::string id = mark_id(mark, 'd');
            // A drawing or connector id is listed unless a text or image already took it; the
            // warnings report what is still listed after apply_geometry_block.
            if (!lists.used_ids.count(id))
                lists.drawings_without_geometry.push_unique(id);
        } else if (mark.kind == "palette") {
            palette = read_palette(mark.attributes);
        } else if (mark.kind == "geometry") {
            // Only the first geometry mark's block is read.
            if (!geometry)
                geometry = read_geometry_block(text, mark.end);
        }
    }

    // An absent block is passed on as well, and place_and_stack then positions and orders the
    // pending objects either way.
    std::vector<std::string> unreadable_items = apply_geometry_block(geometry, pending, lists, imported.media);
    imported.document.canvas.objects.readable = place_and_stack(std::move(pending));

    auto& warnings = imported.warnings;
    if (newer_version)
        warnings.push_back("This file uses a newer Tessarine Markdown version. Some parts may be missing.");
    if (stopped)
        warnings.push_back("Only the first note in this file was imported.");
    // With an unreadable block, the drawings still listed are named inside its warning rather than
    // in one of their own.
    if (geometry && geometry->unreadable) {
        std::string warning = "The geometry block could not be read, so positions and drawings may be missing.";
        if (!lists.drawings_without_geometry.empty())
            warning += " Drawings left out: " + join(lists.drawings_without_geometry.ids()) + ".";
        warnings.push_back(std::move(warning));
    } else if (!lists.drawings_without_geometry.empty()) {
        warnings.push_back("These drawings were not imported because this file has no geometry for them: "
            + join(lists.drawings_without_geometry.ids()));
    }
    if (!unreadable_items.empty())
        warnings.push_back("Could not read drawing " + join(unreadable_items) + ".");
    if (!lists.images_without_picture.empty())
        warnings.push_back("These images have no picture data. Export with the geometry block to keep the pixels: "
            + join(lists.images_without_picture.ids()));
    if (!lists.pdf_objects.empty())
        warnings.push_back("PDF objects were not imported because Markdown does not contain the file: "
            + join(lists.pdf_objects.ids()));
    if (!lists.files.empty())
        warnings.push_back(
            "Attached files were not imported because Markdown does not contain them: " + join(lists.files.ids()));
    return imported;
}

} // namespace tn::md_import
