#pragma once

// The search index: one small JSON file per Home root in the application's
// "index" folder, holding per note its title, plain text and the text of the
// PDF pages it shows. Each refresh reads again only the notes whose
// modification time changed or whose PDF text was incomplete.

#include "records/app/search_index.h"
#include "records/note/document.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tn::search {

inline constexpr uint64_t kNoPageBudget = std::numeric_limits<uint64_t>::max();

// "<first 16 hex of SHA-256 of the root's text>.json" in the index folder;
// the path is hashed exactly as Home holds it.
std::filesystem::path index_file_path(const state::AppState& paths, const std::string& root);

// Refreshes and answers the index of a Home root (a notebook folder, read
// one level deep, or a single note). `with_pdf` lets PDF text be extracted
// for PDFs of which a note shows at most `page_budget` distinct pages;
// without it only cached page text is used. Fails with the system's text
// when the folder cannot be listed or the index file cannot be written.
Result<app::NotebookIndex> build_search_index(
    const state::AppState& paths, const std::string& root, bool with_pdf, uint64_t page_budget);

// One index entry with its title, text and PDF page texts lower-cased once,
// when the entry is read or built, so that queries only scan.
struct IndexedNote {
    app::NoteIndexEntry entry;
    std::string lowered; // title, text and the pages joined by one space, back to back
    size_t text_at = 0;
    size_t pdf_at = 0;
    // Where each page's lower-cased text lies in `lowered`, in `entry.pdf` order.
    std::vector<std::pair<size_t, size_t>> pages;

    explicit IndexedNote(app::NoteIndexEntry from);
    std::string_view title_lower() const { return std::string_view(lowered).substr(0, text_at); }
    std::string_view text_lower() const { return std::string_view(lowered).substr(text_at, pdf_at - text_at); }
    // The page texts joined by one space, lower-cased.
    std::string_view pdf_lower() const { return std::string_view(lowered).substr(pdf_at); }
    std::string_view page_lower(size_t i) const
    {
        return std::string_view(lowered).substr(pages[i].first, pages[i].second);
    }
};
// A root's index as the last refresh left it. Entries are shared between
// refreshes: a refresh that changes one note copies the map, not the texts.
using IndexSnapshot = std::map<std::string, std::shared_ptr<const IndexedNote>>;

// build_search_index without the copy: the parsed index of each root stays
// in memory between refreshes and is read again from its file only when the
// file's size, time or identity changed (another process wrote it).
Result<std::shared_ptr<const IndexSnapshot>> refresh_search_index(
    const state::AppState& paths, const std::string& root, bool with_pdf, uint64_t page_budget);

struct NotePdfText {
    std::vector<app::PdfPageText> pages;
    // Every PDF the note shows had its page text available.
    bool done = true;
};

// The non-empty texts of the PDF pages the note's top-level PDF objects
// show, per PDF in order of first appearance, pages ascending and once
// each. Never fails: an unreadable note gives no pages and done.
NotePdfText index_note(const std::filesystem::path& note, bool with_pdf, uint64_t page_budget);
// The same for a document already read from the note.
NotePdfText index_note_document(
    const std::filesystem::path& note, const note::NoteDocument& document, bool with_pdf, uint64_t page_budget);

// Last-write time in whole seconds since 1970; 0 when unknown or earlier.
uint64_t file_mtime_seconds(const std::filesystem::path& path);

} // namespace tn::search
