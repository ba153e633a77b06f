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
#include <string>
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
