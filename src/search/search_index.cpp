/*
 * Keeps a search index on disk for each root, one JSON file per root path, and refreshes it step
 * by step. refresh_search_index loads the stored entries, either from a cache inside the process
 * keyed by file stamp or by parsing the file. It checks each .note file of the root against its
 * entry's mtime and PDF state and rebuilds stale entries through build_entry. It then drops
 * entries whose notes are gone and writes the file atomically only when something changed.
 * Snapshots are immutable shared maps of IndexedNote, copied on the first change so other holders
 * keep their view.
 */
#include "src/search/search_index.h"

#include "src/atomic/atomic_write.h"
#include "src/atomic/sha256.h"
#include "src/media/media_store.h"
#include "src/media/note_media_table.h"
#include "src/naming/text_case.h"
#include "src/note/note_archive.h"
#include "src/search/note_text.h"
#include "src/search/pdf_text_cache.h"
#include "src/search/text_words.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>

namespace tn::search {

namespace fs = std::filesystem;

namespace {

bool is_note_name(const fs::path& name)
{
    return name.extension() == ".note";
}

// The page texts a search may use without extracting: the cache file.
std::optional<app::PageTexts> cached_page_texts(const std::string& key)
{
    // This only reads; a miss here never extracts, so the caller can mark the entry unfinished
    // instead.
    std::optional<fs::path> file = pdf_text_cache_path(key);
    if (!file)
        return std::nullopt;
    auto bytes = atomic::read_file_bytes(*file);
    if (!bytes)
        return std::nullopt;
    auto pages = app::read_page_texts(bytes.value());
    if (!pages)
        return std::nullopt;
    return pages.release_value();
}

struct PdfSource {
    std::string key;
    std::vector<uint32_t> pages;
};

// Objects showing the same PDF form one source, placed where the first
// of them stands; their page lists are appended.
std::vector<PdfSource> pdf_sources(const note::NoteDocument& document)
{
    std::vector<PdfSource> sources;
    std::map<std::string, size_t> position;
    for (const note::CanvasObject& object : document.canvas.objects.readable) {
        const auto* pdf = std::get_if<note::PdfObject>(&object);
        if (!pdf)
            continue;
        // emplace keeps the first position for a key, so later objects showing the same media find
        // it and add their pages to that source.
        auto [it, added] = position.emplace(pdf->media, sources.size());
        if (added)
            sources.push_back({ pdf->media, {} });
        auto& pages = sources[it->second].pages;
        // Pages may repeat at this point; index_note_document sorts them and removes duplicates.
        pages.insert(pages.end(), pdf->pages.begin(), pdf->pages.end());
    }
    return sources;
}

bool entry_is_current(const app::NoteIndexEntry* stored, uint64_t mtime, bool with_pdf, uint64_t generation)
{
    // An entry is current when the note's mtime matches and either its PDF text is complete, or
    // this pass does not extract and the text cache has not grown since the entry was built. An
    // entry with pdf_done false and pdf_gen 5 is rebuilt by every extracting pass, and by a plain
    // pass once the generation reaches 6.
    return stored && stored->mtime == mtime && (stored->pdf_done || (!with_pdf && stored->pdf_gen == generation));
}

app::NoteIndexEntry build_entry(
    const fs::path& note, uint64_t mtime, bool with_pdf, uint64_t page_budget, uint64_t generation)
{
    app::NoteIndexEntry entry;
    // The document is read once for both the text and the PDF sources.
    if (auto document = note::read_note_json(note)) {
        NotePdfText pdf = index_note_document(note, document.value(), with_pdf, page_budget);
        entry.pdf = std::move(pdf.pages);
        entry.pdf_done = pdf.done;
        // The text comes from the readable objects, the same list pdf_sources walks.
        entry.text = note_plain_text(document.value().canvas.objects.readable);
    } else {
        // Kept as an empty entry, so the note is read again only once it changes.
        std::fprintf(stderr, "search index: skipping %s: %s\n", naming::lossy_text(note).c_str(),
            document.error().chain_text().c_str());
        // Setting pdf_done to true is what makes entry_is_current hold for this entry in every
        // kind of pass.
        entry.pdf_done = true;
    }
    entry.title = naming::lossy_text(note.stem());
    // This is the generation read when the refresh began, so texts cached during this very refresh
    // count as new to the next plain pass and get picked up then.
    entry.pdf_gen = generation;
    entry.mtime = mtime;
    return entry;
}

Error listing_error(const fs::path& folder, const std::error_code& error)
{
    return Error("list " + naming::lossy_text(folder) + ": " + state::os_error_text(error.value()));
}

} // namespace

fs::path index_file_path(const state::AppState& paths, const std::string& root)
{
    // The root text itself is hashed, so two spellings of one path, such as one with a trailing
    // slash, get separate index files.
    return paths.index / (atomic::sha256_prefix16(naming::lossy_utf8(root)) + ".json");
}

uint64_t file_mtime_seconds(const fs::path& path)
{
    struct stat info { };
    // A missing file and a time before the epoch both give 0. Only whole seconds count, so two
    // edits within one second look alike.
    if (::stat(path.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0)
        return 0;
    return static_cast<uint64_t>(info.st_mtim.tv_sec);
}

NotePdfText index_note(const fs::path& note, bool with_pdf, uint64_t page_budget)
{
    auto document = note::read_note_json(note);
    if (!document)
        return {};
    return index_note_document(note, document.value(), with_pdf, page_budget);
}

NotePdfText index_note_document(
    const fs::path& note, const note::NoteDocument& document, bool with_pdf, uint64_t page_budget)
{
    NotePdfText result;
    std::vector<PdfSource> sources = pdf_sources(document);
    // A note without PDF objects returns before any media is read.
    if (sources.empty())
        return result;
    // So the media registry knows where this note's media lie.
    (void)media::read_note_full(note.string());

    for (PdfSource& source : sources) {
        // Sorting and removing duplicates means each page is matched once and the budget is
        // compared with the count of distinct pages: 3, 1, 3 become 1, 3, which counts as 2.
        std::sort(source.pages.begin(), source.pages.end());
        source.pages.erase(std::unique(source.pages.begin(), source.pages.end()), source.pages.end());

        std::optional<app::PageTexts> texts;
        // Above the budget, or in a pass without extraction, only an existing cache file is used;
        // a miss marks the result unfinished so a later pass tries again.
        if (with_pdf && source.pages.size() <= page_budget) {
            auto bytes = media::read_media_range(source.key, 0, media::kToEnd);
            // A PDF that cannot be read contributes nothing, and waiting
            // would not bring it back: the entry stays complete.
            if (!bytes)
                continue;
            // pdf_media_text never fails; an unloadable PDF gives an empty map, and its pages add
            // nothing.
            texts = pdf_media_text(source.key, bytes.value());
        } else {
            texts = cached_page_texts(source.key);
            if (!texts) {
                result.done = false;
                continue;
            }
        }
        for (uint32_t page : source.pages) {
            auto it = texts->find(page);
            // Pages missing from the map or with empty text leave no entry.
            if (it != texts->end() && !it->second.empty())
                result.pages.push_back({ source.key, page, it->second });
        }
    }
    return result;
}

IndexedNote::IndexedNote(app::NoteIndexEntry from)
    : entry(std::move(from))
{
    // lowered holds the title, the text and the pages back to back in lower case; text_at, pdf_at
    // and pages mark where each part starts. For title "Ab", text "Cd" and pages "E" and "F",
    // lowered is "abcde f", text_at is 2, pdf_at is 4 and pages holds (4,1) and (6,1).
    lowered = lower_text(entry.title);
    text_at = lowered.size();
    lowered += lower_text(entry.text);
    pdf_at = lowered.size();
    // Lower-casing each page on its own and joining them with one space
    // gives the lower-cased joined text: a space breaks every context the
    // mapping looks at.
    for (size_t i = 0; i < entry.pdf.size(); ++i) {
        if (i > 0)
            lowered += ' ';
        size_t at = lowered.size();
        lowered += lower_text(entry.pdf[i].text);
        pages.emplace_back(at, lowered.size() - at);
    }
    lowered.shrink_to_fit();
}

namespace {

// What tells one version of an index file from another: a rename over it
// (every write is one) gives a new inode, an edit in place a new time.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};

    bool operator==(const FileStamp& other) const
    {
        // Every field must match; any difference counts as a new version of the file.
        return device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

std::optional<FileStamp> file_stamp(const fs::path& file)
{
    struct stat info { };
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    return FileStamp { info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
}

struct CachedIndex {
    FileStamp stamp;
    // The snapshot is shared, so one already handed to a caller stays alive when the cache
    // replaces it.
    std::shared_ptr<const IndexSnapshot> snapshot;
};

// The parsed index files of this process, by file path. Refreshes of one
// root may overlap (the search and the PDF index job); each works on its
// own snapshot and the last to finish leaves its own in the cache.
std::mutex g_cache_mutex;
std::map<fs::path, CachedIndex>& index_cache()
{
    static std::map<fs::path, CachedIndex> cache;
    return cache;
}

std::shared_ptr<const IndexSnapshot> cached_snapshot(const fs::path& file, const FileStamp& stamp)
{
    std::scoped_lock lock(g_cache_mutex);
    auto found = index_cache().find(file);
    // A missing entry and a changed stamp both mean the file must be parsed again.
    if (found == index_cache().end() || !(found->second.stamp == stamp))
        return nullptr;
    return found->second.snapshot;
}

void remember_snapshot(const fs::path& file, std::shared_ptr<const IndexSnapshot> snapshot)
{
    // The stamp is read after the write and outside the lock. If the file is gone, the old cache
    // entry is removed instead.
    std::optional<FileStamp> stamp = file_stamp(file);
    std::scoped_lock lock(g_cache_mutex);
    if (stamp)
        index_cache()[file] = CachedIndex { *stamp, std::move(snapshot) };
    else
        index_cache().erase(file);
}

std::shared_ptr<const IndexSnapshot> read_index_file(const fs::path& file)
{
    auto snapshot = std::make_shared<IndexSnapshot>();
    // A missing or unparsable file gives an empty snapshot, so every note of the root is then
    // rebuilt.
    if (auto bytes = atomic::read_file_bytes(file)) {
        if (auto parsed = app::read_notebook_index(bytes.value())) {
            for (auto& [name, entry] : parsed.value().notes)
                snapshot->emplace(name, std::make_shared<const IndexedNote>(std::move(entry)));
        }
    }
    return snapshot;
}

std::string write_index_text(const IndexSnapshot& snapshot)
{
    app::NotebookIndex index;
    for (const auto& [name, note] : snapshot)
        index.notes.emplace(name, note->entry);
    return app::write_notebook_index_compact(index);
}

} // namespace

Result<std::shared_ptr<const IndexSnapshot>> refresh_search_index(
    const state::AppState& paths, const std::string& root_text, bool with_pdf, uint64_t page_budget)
{
    // The generation is read before any build, so each entry built here stores the value from
    // before its own extractions.
    const uint64_t generation = pdf_text_generation();
    const fs::path file = index_file_path(paths, root_text);
    const fs::path root(root_text);

    std::error_code error;
    // A stat error counts as present. file_missing forces a write even when no entry changes,
    // which creates the file for an empty root.
    bool file_missing = !fs::exists(fs::symlink_status(file, error)) && !error;
    std::shared_ptr<const IndexSnapshot> stored = std::make_shared<IndexSnapshot>();
    if (!file_missing) {
        std::optional<FileStamp> stamp = file_stamp(file);
        std::shared_ptr<const IndexSnapshot> cached = stamp ? cached_snapshot(file, *stamp) : nullptr;
        if (cached) {
            stored = std::move(cached);
        } else {
            stored = read_index_file(file);
            // Remembered under the stamp read before the bytes: a write in
            // between makes the next refresh read the file again.
            if (stamp) {
                std::scoped_lock lock(g_cache_mutex);
                index_cache()[file] = CachedIndex { *stamp, stored };
            }
        }
    }

    // Copied only once an entry changes; the entries themselves are shared.
    std::shared_ptr<IndexSnapshot> changed;
    // Copy on write: the first change copies the map of shared pointers and leaves stored
    // untouched, since it may also sit in the cache or with a reader.
    auto editable = [&]() -> IndexSnapshot& {
        if (!changed)
            changed = std::make_shared<IndexSnapshot>(*stored);
        return *changed;
    };
    // Lookups go to the copy once it exists, so later steps see earlier changes.
    auto current = [&]() -> const IndexSnapshot& { return changed ? *changed : *stored; };

    std::set<std::string> seen;
    // The lambda answers whether the stored entry held. Each visited key goes into seen, so
    // entries of missing notes can be dropped afterwards.
    auto refresh = [&](const fs::path& note, const std::string& key) -> bool {
        seen.insert(key);
        uint64_t mtime = file_mtime_seconds(note);
        auto found = current().find(key);
        const app::NoteIndexEntry* entry = found == current().end() ? nullptr : &found->second->entry;
        if (entry_is_current(entry, mtime, with_pdf, generation))
            return true;
        editable()[key]
            = std::make_shared<const IndexedNote>(build_entry(note, mtime, with_pdf, page_budget, generation));
        return false;
    };

    // Only the root's own directory is listed, not subfolders, and names not ending in .note are
    // passed over.
    if (fs::is_directory(root, error)) {
        fs::directory_iterator it(root, error);
        if (error)
            return listing_error(root, error);
        // increment(error) is used instead of ++, so a failure partway through the listing becomes
        // an Error rather than an exception.
        while (it != fs::directory_iterator()) {
            const fs::path& entry = it->path();
            if (is_note_name(entry.filename()))
                refresh(entry, naming::lossy_text(entry.filename()));
            it.increment(error);
            if (error)
                return listing_error(root, error);
        }
    } else if (is_note_name(root)) {
        // With a single note as the root, its file name is the only key.
        std::string key = naming::lossy_text(root.filename());
        if (refresh(root, key)) {
            // A single note whose entry holds: nothing to write.
            if (current().size() == 1)
                return changed ? std::shared_ptr<const IndexSnapshot>(changed) : stored;
            // The stored index holds other keys besides this note. They stay in the file and are
            // left out of the answer; they are dropped only once this note's entry changes.
            auto only = std::make_shared<IndexSnapshot>();
            only->emplace(key, current().at(key));
            return std::shared_ptr<const IndexSnapshot>(only);
        }
    }

    // For a root that is gone, or is neither a folder nor a note, seen is empty and every stored
    // entry is removed.
    bool removed
        = std::any_of(current().begin(), current().end(), [&](const auto& item) { return !seen.count(item.first); });
    if (removed)
        std::erase_if(editable(), [&](const auto& item) { return !seen.count(item.first); });
    std::shared_ptr<const IndexSnapshot> result = changed ? std::shared_ptr<const IndexSnapshot>(changed) : stored;
    // The file is written when an entry changed or did not exist yet. A failed write returns its
    // error, and the cache is not updated.
    if (changed || file_missing) {
        auto written = atomic::write_file_atomic(file, write_index_text(*result), atomic::Backup::No);
        if (!written)
            return written.error().whole();
        // The snapshot is cached under the stamp of the file just written, so the next refresh
        // reuses it without parsing.
        remember_snapshot(file, result);
    }
    return result;
}

Result<app::NotebookIndex> build_search_index(
    const state::AppState& paths, const std::string& root, bool with_pdf, uint64_t page_budget)
{
    std::shared_ptr<const IndexSnapshot> snapshot = TRY(refresh_search_index(paths, root, with_pdf, page_budget));
    // The snapshot's entries are copied out into a plain NotebookIndex, keyed by note file name.
    app::NotebookIndex index;
    for (const auto& [name, note] : *snapshot)
        index.notes.emplace(name, note->entry);
    return index;
}

} // namespace tn::search
