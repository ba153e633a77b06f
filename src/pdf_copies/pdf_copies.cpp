/*
 * Keeps a PDF copy of each note of a synchronised folder under the root's "_PDF" folder, at the
 * note's relative path with a .pdf extension. update_pdf_copy finds the note below the root and
 * reads the JSON index. It then does one of three things: removes the copy and entry of a note
 * that is gone, stops when the stored digest and kind match and the copy exists, or prints anew. A
 * plain copy is printed from a temporary note stripped of its PDF objects, a slides copy from the
 * note itself. Printing goes to a ".pdf.part" file renamed over the target, and only after that is
 * the index entry written.
 */
#include "src/pdf_copies/pdf_copies.h"

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "src/atomic/atomic_write.h"
#include "src/export/export_pdf.h"
#include "src/gitsync/note_tracking.h"
#include "src/naming/text_case.h"
#include "src/note/note_archive.h"
#include "src/platform/installed.h"
#include "src/render_export/export_jobs.h"
#include "src/state/folders.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tn::pdf_copies {

namespace {

// One call at a time in this process: the index is read at the start and
// written whole at the end, and the temporary note's name carries only the
// process id and the note's file name.
std::mutex g_copies;

// The note's path below the root, compared component by component.
std::optional<fs::path> relative_below(const fs::path& root, const fs::path& note)
{
    // lexical normalising drops "." and "x/.." parts, so "/r/./sub/n.note" and "/r/sub/n.note"
    // compare alike; links are not resolved.
    fs::path base = root.lexically_normal();
    fs::path path = note.lexically_normal();
    auto b = base.begin();
    auto p = path.begin();
    // A root with a trailing slash normalises to a final empty element, so the loop stops there
    // instead of demanding an empty component in the note.
    for (; b != base.end() && !b->empty(); ++b, ++p)
        if (p == path.end() || *p != *b)
            return std::nullopt;
    fs::path rel;
    for (; p != path.end(); ++p)
        rel /= *p;
    // Refuses the root itself (nothing left over) and a path that starts by climbing; with an
    // empty root, for instance, a note "../x" keeps its leading "..".
    if (rel.empty() || rel.begin()->string() == "..")
        return std::nullopt;
    return rel;
}

// The note's bytes' SHA-256 in lower-case hex, read in 64 KiB pieces.
Result<std::string> note_digest(const fs::path& note)
{
    std::ifstream in(note, std::ios::binary);
    if (!in)
        return Error("read note");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return Error("read note");
    std::string piece(65536, '\0');
    // The final short read sets eof and fail, which ends the loop; only bad() means a real read
    // error, and gcount still covers that last partial piece.
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (in.bad())
            return Error("read note");
        if (in.gcount() > 0)
            EVP_DigestUpdate(context.get(), piece.data(), static_cast<size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Two hex digits per byte, high half first: byte 0xa5 gives "a5", and SHA-256's 32 bytes give
    // 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Removes the file when the scope ends, whichever way it ends.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(fs::path path)
        : m_path(std::move(path))
    {
    }
    ~RemovedAtEnd()
    {
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    fs::path m_path;
};

// Folders that already exist are not an error; only a real failure becomes an error, carrying its
// message.
Result<void> create_folders(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return Error(error.message());
    return {};
}

// The note without its PDF objects, with the media the rest still uses.
Result<fs::path> write_plain_note(const fs::path& note, const fs::path& temporary)
{
    note::NoteBundle bundle = TRY(atomic::whole(note::read_note_bounded(note)));
    auto& objects = bundle.document.canvas.objects;
    std::erase_if(objects.readable,
        [](const note::CanvasObject& object) { return std::holds_alternative<note::PdfObject>(object); });
    // One that did not read is still drawn by the print page from what it holds.
    std::erase_if(objects.unreadable, [](const json::Value& value) {
        // Non-object values and objects without a string "type" stay in the note.
        const json::Value* type = value.is_object() ? value.find("type") : nullptr;
        return type && type->is_string() && type->as_string() == "pdf";
    });
    TRY(atomic::whole(note::write_note_file(temporary, bundle)));
    return temporary;
}

// The browser road, else (its error dropped) the built-in exporter.
Result<void> print_copy(const fs::path& source, const std::string& title, const fs::path& part)
{
    // Both roads print with page numbers into `part`, the browser one first and the exporter
    // reading the note again only when that fails.
    render_export::BrowserOptions browser;
    browser.page_numbers = true;
    if (render_export::render_via_browser({ { source.string(), title, std::nullopt } }, part.string(), browser))
        return {};
    note::NoteBundle bundle = TRY(atomic::whole(note::read_note_bounded(source)));
    exporting::NoteContents contents { std::move(bundle.document), std::move(bundle.media) };
    exporting::ExportOptions options;
    options.format = "pdf";
    options.page_numbers = true;
    return exporting::export_note_file(contents, title, part, options);
}

class FolderPdfCopies final : public gitsync::PdfCopies {
public:
    Result<void> update_pdf_copy(const std::string& folder, const std::string& note_path, bool slides) override
    {
        return pdf_copies::update_pdf_copy(folder, note_path, slides);
    }
};

} // namespace

void install_for_git_sync()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // An implementation installed before this is kept; call_once keeps concurrent first calls
        // from racing between the check and the set.
        if (!platform::Installed<gitsync::PdfCopies>::get())
            platform::Installed<gitsync::PdfCopies>::set(std::make_shared<FolderPdfCopies>());
    });
}

PdfCopyIndex read_pdf_copy_index(const fs::path& root)
{
    auto bytes = atomic::read_file_bytes(root / "_PDF" / kIndexName);
    if (!bytes)
        return {};
    auto value = json::parse(*bytes);
    if (!value || !value->is_object())
        return {};
    PdfCopyIndex index;
    // One non-string entry discards the whole index, so every later update finds no entry and
    // prints its copy again.
    for (const auto& [key, entry] : value->as_object()) {
        if (!entry.is_string())
            return {};
        index.emplace(key, entry.as_string());
    }
    return index;
}

void write_pdf_copy_index(const fs::path& root, const PdfCopyIndex& index)
{
    std::vector<json::Object::Member> members;
    for (const auto& [key, value] : index)
        members.emplace_back(key, json::Value(value));
    std::string text = json::write_pretty(json::Value(json::Object::from_members(std::move(members))));
    // Same name and bytes as a direct write, but a reader never meets half an index.
    (void)atomic::write_file_atomic(root / "_PDF" / kIndexName, text, atomic::Backup::No);
}

Result<void> update_pdf_copy(const fs::path& root, const fs::path& note, bool slides)
{
    // A note outside the root is not an error: nothing is printed and the index is untouched.
    auto rel = relative_below(root, note);
    if (!rel)
        return {};
    std::scoped_lock lock(g_copies);
    std::string key = naming::lossy_text(*rel);
    fs::path target = root / "_PDF" / *rel;
    // "sub/Week 1.note" gives "_PDF/sub/Week 1.pdf" under the root.
    target.replace_extension("pdf");
    PdfCopyIndex index = read_pdf_copy_index(root);

    struct stat attributes { };
    // A failing stat, for any reason, counts as the note being gone; the index is rewritten only
    // when it really held an entry for the note.
    if (::stat(note.c_str(), &attributes) != 0) {
        std::error_code ignored;
        fs::remove(target, ignored);
        if (index.erase(key))
            write_pdf_copy_index(root, index);
        return {};
    }

    // Adding the kind to the value means that switching between slides and plain copies prints
    // again even when the bytes are unchanged.
    std::string value = TRY(note_digest(note)) + (slides ? "+slides" : "");
    std::error_code ignored;
    // Skips only when both digest and kind match and the copy still exists, so a deleted copy is
    // printed again.
    if (auto known = index.find(key); known != index.end() && known->second == value && fs::exists(target, ignored))
        return {};

    fs::path source = note;
    std::optional<RemovedAtEnd> temporary_removed;
    if (!slides) {
        fs::path folder = state::cache_dir("pdfcopy");
        TRY(create_folders(folder));
        std::string name = note.has_filename() ? note.filename().string() : std::string("note.note");
        // The process id keeps other processes' temporaries apart; within this process, the mutex
        // keeps two notes with the same file name from meeting.
        fs::path temporary = folder / (std::to_string(::getpid()) + "-" + name);
        // Registered before the write, so a failed or partial write is removed too.
        temporary_removed.emplace(temporary);
        source = TRY(write_plain_note(note, temporary));
    }
    TRY(create_folders(target.parent_path()));
    fs::path part = target;
    // "Week 1.pdf" becomes "Week 1.pdf.part", so an earlier copy stays whole until the rename
    // replaces it.
    part.replace_extension("pdf.part");
    std::string title = note.has_filename() ? naming::lossy_text(note.stem()) : std::string();

    if (auto printed = print_copy(source, title, part); !printed) {
        fs::remove(part, ignored);
        return printed;
    }
    std::error_code renamed;
    fs::rename(part, target, renamed);
    if (renamed)
        return Error(renamed.message());
    // Recorded only once the copy is in place, so a failed print keeps the old value and the next
    // call tries again.
    index[key] = value;
    write_pdf_copy_index(root, index);
    return {};
}

} // namespace tn::pdf_copies
