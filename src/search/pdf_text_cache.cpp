/*
 * Gives each PDF media a cache file of normalised page texts and fills it on demand.
 * pdf_media_text first tries the cache file named after the key's 16 hex digits. On a miss it
 * extracts the text with a PdfTextReader, normalises each page, writes the compact JSON and bumps
 * a process-wide generation counter. Search indexing compares that counter to tell when cached
 * texts may have grown. Keys that do not match the media pattern are never cached and are
 * extracted on every call.
 */
#include "src/search/pdf_text_cache.h"

#include "src/atomic/atomic_write.h"
#include "src/naming/note_naming.h"
#include "src/search/pdf_text_reader.h"
#include "src/search/text_words.h"
#include "src/state/folders.h"

#include <cctype>
#include <fstream>
#include <system_error>

namespace tn::search {

namespace fs = std::filesystem;

namespace {

constexpr size_t kPageTextLimit = 4000;

std::atomic<uint64_t>& generation()
{
    static std::atomic<uint64_t> counter { 1 };
    return counter;
}

// Written in place, not through the atomic writer: two writers of the
// same PDF write the same text, and a file spoiled by overlapping writes
// does not parse, so it is simply extracted again later.
bool write_cache_file(const fs::path& file, const std::string& text)
{
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // This reports whether the open, the write and the close all succeeded; a failed
    // create_directories shows up as the open failing.
    return static_cast<bool>(out);
}

} // namespace

std::optional<fs::path> pdf_text_cache_path(std::string_view media_key)
{
    constexpr std::string_view prefix = "media/";
    // substr clamps its length, so a key shorter than the prefix simply fails the comparison.
    if (media_key.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::string_view rest = media_key.substr(prefix.size());
    // Without a dot the whole rest is taken, so "media/0123456789abcdef.pdf" and
    // "media/0123456789abcdef" share one cache file.
    std::string_view hex = rest.substr(0, rest.find('.'));
    if (hex.size() != 16)
        return std::nullopt;
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    // isxdigit accepts both letter cases and the digits are kept as given, so "AB…" and "ab…" name
    // different files.
    return state::cache_dir("pdftext") / (std::string(hex) + ".json");
}

std::string normalize_page_text(std::string_view raw)
{
    std::string page;
    size_t page_chars = 0;
    size_t line_start = 0;
    // The <= lets the part after the last line feed, or an empty input, be handled once.
    // line_start then passes the size and the loop ends.
    while (line_start <= raw.size()) {
        size_t line_end = raw.find('\n', line_start);
        if (line_end == std::string_view::npos)
            line_end = raw.size();
        std::string_view line = raw.substr(line_start, line_end - line_start);
        // A carriage return is dropped only when a line feed follows it; one at the very end of
        // the text stays in the last line.
        if (!line.empty() && line.back() == '\r' && line_end < raw.size())
            line.remove_suffix(1);
        line_start = line_end + 1;

        // For example, "a  b\n\n c\r\n" gives "a b\nc": the double space collapses, the empty line
        // is skipped and the carriage return goes.
        std::string joined;
        for (std::string_view word : split_white_space(line)) {
            if (!joined.empty())
                joined += ' ';
            joined.append(word);
        }
        if (joined.empty())
            continue;
        if (!page.empty()) {
            page += '\n';
            // The joining line feed counts as one character toward the limit.
            ++page_chars;
        }
        page += joined;
        page_chars += char_count(joined);
        // The count is checked only after a whole line is added, so a long line can overshoot
        // before take_chars trims the page to exactly the limit; later lines are not read.
        if (page_chars >= kPageTextLimit) {
            page = naming::take_chars(page, kPageTextLimit);
            break;
        }
    }
    return page;
}

app::PageTexts pdf_media_text(std::string_view media_key, std::string_view pdf_bytes, PdfTextReader& reader)
{
    std::optional<fs::path> cache_file = pdf_text_cache_path(media_key);
    if (cache_file) {
        if (auto text = atomic::read_file_bytes(*cache_file)) {
            // A cache file that cannot be read or parsed falls through to extraction, and is then
            // overwritten.
            if (auto cached = app::read_page_texts(text.value()))
                return cached.release_value();
        }
    }

    app::PageTexts pages;
    // When the reader cannot load the document, pages stays empty, and that empty map is still
    // cached, so the PDF is not extracted again.
    if (auto extracted = reader.page_texts(pdf_bytes)) {
        uint32_t number = 0;
        for (const std::optional<std::string>& raw : *extracted) {
            ++number;
            // Pages are numbered from 1 in document order. A page whose text could not be taken
            // still gets an entry, holding an empty string.
            pages[number] = raw ? normalize_page_text(*raw) : std::string();
        }
    }

    if (cache_file && write_cache_file(*cache_file, app::write_page_texts_compact(pages)))
        generation().fetch_add(1);
    return pages;
}

app::PageTexts pdf_media_text(std::string_view media_key, std::string_view pdf_bytes)
{
    return pdf_media_text(media_key, pdf_bytes, *pdf_text_reader());
}

uint64_t pdf_text_generation()
{
    return generation().load();
}

} // namespace tn::search
