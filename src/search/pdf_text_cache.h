#pragma once

// The PDF text cache: the normalised page texts of one PDF media per file in
// the per-user cache folder "pdftext", named after the media key's hash, so a
// PDF that several notes show is extracted once.

#include "records/app/search_index.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tn::search {

class PdfTextReader;

// The cache file of a key "media/" + 16 hex digits (+ "." + anything), or
// nothing for any other text.
std::optional<std::filesystem::path> pdf_text_cache_path(std::string_view media_key);

// The page texts of a PDF: from the cache when it holds a readable file for
// the key, else extracted from the bytes and cached. Never fails: a document
// that cannot be loaded gives (and is cached as) the empty map.
app::PageTexts pdf_media_text(std::string_view media_key, std::string_view pdf_bytes);
// The same with a given reader (tests count extractions through it).
app::PageTexts pdf_media_text(std::string_view media_key, std::string_view pdf_bytes, PdfTextReader& reader);

// One page's extracted text as cached: lines split at line feeds (a
// carriage return before one dropped), each line's words joined by one
// space, empty lines dropped, at most 4000 characters.
std::string normalize_page_text(std::string_view raw);

// Starts at 1 and grows by one after every successful cache file write.
uint64_t pdf_text_generation();

} // namespace tn::search
