/*
 * Searches every note reachable from Home against a query of lower-cased words. Home items are
 * flattened into roots: notebooks, single notes, and those one group deep. Each root's index
 * snapshot is refreshed with cached PDF text only and matched entry by entry. Roots run on a small
 * pool of threads, grouped by path so that no root is refreshed twice at once. Each root's hits go
 * into its own slot, and the slots are joined in root order before a stable sort by score.
 * make_snippet cuts the excerpt shown for a hit, counting positions in characters rather than
 * bytes.
 */
#include "src/search/search_notes.h"

#include "records/text/ascii.h"
#include "records/text/white_space.h"
#include "src/naming/note_naming.h"
#include "src/naming/text_case.h"
#include "src/search/search_index.h"
#include "src/search/text_words.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

namespace tn::search {

namespace fs = std::filesystem;

namespace {

// Characters kept on each side of the matched word in a snippet.
constexpr size_t kSnippetContext = 40;
// Characters shown from the start of the text when the word is not found.
constexpr size_t kSnippetHead = 80;
// Added once per query word that occurs in the title, however often.
constexpr uint32_t kTitleWordScore = 10;
// Per word, PDF occurrences add at most this much, so long lecture PDFs cannot bury hits in note
// text.
constexpr size_t kPdfOccurrenceCap = 20;

// notebook_path is set only for notebook roots; a single note has none.
struct SearchRoot {
    std::string path;
    std::string name;
    std::optional<std::string> notebook_path;
};

// The last component, as a trailing separator would otherwise hide it.
fs::path last_component(const std::string& path)
{
    // A lone "/" is kept whole; "/a/notes/" trims to "/a/notes", whose filename is "notes", where
    // the untrimmed path's filename would be empty.
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    return fs::path(trimmed).filename();
}

// Notebooks are named by their folder and notes by their file stem, in Home order. A group's items
// are spliced in place only at the top level, so a group inside a group adds nothing. A path
// listed twice gives two roots.
std::vector<SearchRoot> search_roots(const std::vector<HomeItem>& items, bool inside_group)
{
    std::vector<SearchRoot> roots;
    for (const HomeItem& item : items) {
        if (const auto* notebook = std::get_if<HomeNotebook>(&item.kind)) {
            roots.push_back({ notebook->path, naming::lossy_text(last_component(notebook->path)), notebook->path });
        } else if (const auto* note = std::get_if<HomeNote>(&item.kind)) {
            roots.push_back({ note->path, naming::lossy_text(fs::path(note->path).stem()), std::nullopt });
        } else if (!inside_group) {
            auto inner = search_roots(std::get<HomeGroup>(item.kind).items, true);
            roots.insert(roots.end(), inner.begin(), inner.end());
        }
    }
    return roots;
}

bool contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

// Builds a hit only when every word occurs in the title, the text or the PDF text, then scores it
// and picks the snippet source.
std::optional<app::SearchHit> match_entry(const SearchRoot& root, bool root_is_folder, const std::string& file_name,
    const IndexedNote& note, const std::vector<std::string>& words)
{
    // Words hold no white space, so none can span the single spaces that
    // join title, text and PDF text: each part is searched on its own.
    const app::NoteIndexEntry& entry = note.entry;
    std::string_view title = note.title_lower();
    std::string_view text = note.text_lower();
    std::string_view pdf = note.pdf_lower();
    auto in_note_text = [&](const std::string& word) { return contains(title, word) || contains(text, word); };
    bool all_somewhere = std::all_of(
        words.begin(), words.end(), [&](const std::string& word) { return in_note_text(word) || contains(pdf, word); });
    if (!all_somewhere)
        return std::nullopt;

    // When title and text alone miss some word, the first single page that covers the remaining
    // words becomes the snippet source. If the words are spread over several pages, no page
    // qualifies and the snippet comes from the note text.
    const app::PdfPageText* page_hit = nullptr;
    if (!std::all_of(words.begin(), words.end(), in_note_text)) {
        for (size_t i = 0; i < entry.pdf.size(); ++i) {
            std::string_view page_text = note.page_lower(i);
            bool all = std::all_of(words.begin(), words.end(),
                [&](const std::string& word) { return in_note_text(word) || contains(page_text, word); });
            if (all) {
                page_hit = &entry.pdf[i];
                break;
            }
        }
    }

    // Example: one word found in the title, twice in the text and 30 times in PDF pages scores 10
    // + 2 + 20 = 32.
    size_t score = 0;
    for (const std::string& word : words) {
        if (contains(title, word))
            score += kTitleWordScore;
        score += count_occurrences(text, word);
        score += std::min(count_occurrences(pdf, word), kPdfOccurrenceCap);
    }

    app::SearchHit hit;
    // A folder root's entries are keyed by file name and joined to the folder; a single-note root
    // is the note itself.
    hit.note_path = root_is_folder ? naming::lossy_text(fs::path(root.path) / file_name) : root.path;
    hit.note_title = entry.title;
    hit.notebook_name = root.name;
    hit.notebook_path = root.notebook_path;
    hit.score = static_cast<uint32_t>(std::min<size_t>(score, UINT32_MAX));
    if (page_hit) {
        // The snippet is centred on the first query word only, even when the query has several.
        hit.snippet = "Lecture PDF, page " + std::to_string(page_hit->page) + ": "
            + make_snippet(page_hit->text, words.front());
        hit.pdf_key = page_hit->key;
        hit.pdf_page = page_hit->page;
    } else {
        hit.snippet = make_snippet(entry.text, words.front());
    }
    return hit;
}

} // namespace

// needle is lower-cased once, and n counts it in characters. An empty needle yields the head of
// the text.
std::string make_snippet(std::string_view text, std::string_view word)
{
    std::string needle = naming::unicode_lower(word);
    size_t n = char_count(needle);
    if (n == 0)
        return naming::take_chars(text, kSnippetHead);

    // starts has one entry per character plus the end, so length is the character count and
    // starts[length] is the byte size.
    std::vector<size_t> starts = char_starts(text);
    const size_t length = starts.size() - 1;
    std::optional<size_t> match;
    if (is_ascii(text)) {
        // ASCII only: lower-casing keeps every character in place, so one
        // search of the lower-cased text finds the first matching window.
        size_t at = lower_text(text).find(needle);
        if (at != std::string::npos)
            match = at;
    } else {
        // Each window of n characters is lower-cased and compared whole with the needle. Near the
        // end, a window shrinks to the characters that remain.
        for (size_t at = 0; at < length; ++at) {
            size_t end = std::min(at + n, length);
            if (lower_text(text.substr(starts[at], starts[end] - starts[at])) == needle) {
                match = at;
                break;
            }
        }
    }
    if (!match)
        return naming::take_chars(text, kSnippetHead);

    // Example: a 4-character match at character 100 in a 300-character text gives match_end 104,
    // from 60 and to 144, with "…" on both sides. A match at character 10 gives from 0 and no
    // leading "…".
    size_t match_end = std::min(*match + n, length);
    size_t from = *match > kSnippetContext ? *match - kSnippetContext : 0;
    size_t to = length - match_end > kSnippetContext ? match_end + kSnippetContext : length;
    std::string snippet;
    if (from > 0)
        snippet += "\u2026";
    snippet.append(text.substr(starts[from], starts[to] - starts[from]));
    if (to < length)
        snippet += "\u2026";
    return snippet;
}

Result<std::vector<app::SearchHit>> search_notes(
    const state::AppState& paths, const std::vector<HomeItem>& items, std::string_view query)
{
    // A query of only white space becomes empty here and returns before any index is refreshed.
    std::string normalized = naming::unicode_lower(text::trim_white_space(query));
    if (normalized.empty())
        return std::vector<app::SearchHit> {};
    std::vector<std::string> words;
    for (std::string_view word : split_white_space(normalized))
        words.emplace_back(word);

    // Each root reads its own index file and lists its own folder, so the
    // roots are searched side by side; the hits are put together in root
    // order, as one pass over them would give them.
    const std::vector<SearchRoot> roots = search_roots(items, false);
    // Every slot starts as an empty success. Each worker writes only the slots of its own group,
    // so no lock guards the vector.
    std::vector<Result<std::vector<app::SearchHit>>> found(roots.size(), std::vector<app::SearchHit> {});
    auto search_root = [&](size_t i) {
        const SearchRoot& root = roots[i];
        // PDF extraction is off with a zero budget: only page text already cached in the index is
        // searched.
        auto index = refresh_search_index(paths, root.path, false, 0);
        if (!index) {
            found[i] = index.error();
            return;
        }
        std::error_code error;
        // The error is ignored, so a root that cannot be checked is treated as a single note.
        bool root_is_folder = fs::is_directory(root.path, error);
        std::vector<app::SearchHit> root_hits;
        for (const auto& [file_name, note] : *index.value()) {
            if (auto hit = match_entry(root, root_is_folder, file_name, *note, words))
                root_hits.push_back(std::move(*hit));
        }
        found[i] = std::move(root_hits);
    };
    // A root listed twice is refreshed by one worker only: two refreshes of
    // one root would write its index file at the same time.
    std::map<std::string, std::vector<size_t>> by_path;
    for (size_t i = 0; i < roots.size(); ++i)
        by_path[roots[i].path].push_back(i);
    std::vector<const std::vector<size_t>*> groups;
    for (const auto& [path, members] : by_path)
        groups.push_back(&members);
    // Each fetch of next claims one group; a worker stops at the first number past the last group.
    std::atomic<size_t> next { 0 };
    auto work = [&] {
        for (size_t g = next++; g < groups.size(); g = next++)
            for (size_t i : *groups[g])
                search_root(i);
    };
    // With no roots there are no workers, and the call below returns at once. hardware_concurrency
    // may report 0, hence the floor of 1.
    size_t workers = std::min<size_t>(groups.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (size_t w = 1; w < workers; ++w)
        threads.emplace_back(work);
    // The calling thread works as well, so one group needs no extra thread.
    work();
    for (std::thread& thread : threads)
        thread.join();

    std::vector<app::SearchHit> hits;
    // The first failing root in Home order decides the error, and hits from every other root are
    // dropped.
    for (auto& root_hits : found) {
        if (!root_hits)
            return root_hits.error();
        for (app::SearchHit& hit : root_hits.value())
            hits.push_back(std::move(hit));
    }
    // The stable sort keeps equal scores in root order and, within a root, in the snapshot map's
    // key order.
    std::stable_sort(
        hits.begin(), hits.end(), [](const app::SearchHit& a, const app::SearchHit& b) { return a.score > b.score; });
    return hits;
}

} // namespace tn::search
