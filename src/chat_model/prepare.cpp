/*
 * Turns saved .note files into files a chat page can take as attachments, written into the chat
 * cache folder. Each note gives a PDF and, unless only PDFs are wanted, a Markdown export plus
 * copies of the PDFs it embeds. Embedded PDFs are sorted by size first: very large ones are
 * dropped with a notice, and large or long ones are taken out of the note before export but kept
 * as copies. prepare_attachments is the entry and turns any exception into an error; one
 * process-wide counter numbers each note's files. Also reads files as base64 upload payloads with
 * a guessed MIME type, and puts paths on the clipboard.
 */
#include "src/chat_model/prepare.h"

#include "records/text/ascii.h"
#include "records/text/base64.h"
#include "records/text/white_space.h"
#include "src/atomic/atomic_write.h"
#include "src/export/attachment_export.h"
#include "src/naming/note_naming.h"
#include "src/naming/text_case.h"
#include "src/note/note_archive.h"
#include "src/platform/clipboard.h"
#include "src/render_export/export_jobs.h"
#include "src/state/folders.h"

#include <fstream>
#include <set>

namespace tn::chat_model {

namespace {

// Above 20 MiB a PDF is dropped entirely. Above 8 MiB, or when shown with 25 or more pages, it is
// removed from the note before export but still copied out.
constexpr uint64_t kLeftOutAbove = 20'971'520; // 20 MiB
constexpr uint64_t kTakenOutAbove = 8'388'608; // 8 MiB
constexpr size_t kTakenOutPages = 25;

constexpr const char* kTooLargeNotice = "A PDF on the page is too large, so it was left out.";
constexpr const char* kNotCopiedNotice = "A PDF on the page couldn't be copied, so it was left out.";
constexpr const char* kNotSaved = "This note isn't saved yet, so it can't be attached.";
constexpr const char* kCouldNotExport = "Couldn't export this note.";

bool ends_with_ascii_ci(std::string_view text, std::string_view suffix)
{
    // Only the text's end is lowered, so the suffix must be given in lower case; "Deck.PDF"
    // matches ".pdf".
    return text.size() >= suffix.size()
        && text::ascii_lower(std::string(text.substr(text.size() - suffix.size()))) == suffix;
}

bool attachable(const std::string& path)
{
    // Empty paths and paths with an embedded NUL are refused before the file system is touched.
    // The extension check ignores case, and a stat error counts as not attachable.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    std::filesystem::path file(path);
    std::error_code error;
    return text::ascii_lower(file.extension().string()) == ".note" && std::filesystem::is_regular_file(file, error);
}

struct PagePdf {
    std::string name;
    std::string bytes;
};

// The largest page count among the canvas's own PDF objects showing `key`.
size_t shown_pages(const note::NoteDocument& document, const std::string& key)
{
    size_t pages = 0;
    for (const note::CanvasObject& object : document.canvas.objects.readable) {
        if (const auto* pdf = std::get_if<note::PdfObject>(&object); pdf && pdf->media == key)
            pages = std::max(pages, pdf->pages.size());
    }
    return pages;
}

std::string page_pdf_name(const std::string& key)
{
    // Only the last path component is used: a key folder/Week 3 gives the cleaned name of Week 3
    // with .pdf added. An empty result falls back to slides.pdf.
    std::string component = std::filesystem::path(key).filename().string();
    std::string name = component.empty() ? std::string() : naming::clean_file_name(component);
    if (name.empty())
        return "slides.pdf";
    return ends_with_ascii_ci(name, ".pdf") ? name : name + ".pdf";
}

bool write_whole(const std::filesystem::path& target, const std::string& bytes)
{
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream's state is checked after close, so a failed write and a failed close both return
    // false.
    return static_cast<bool>(out);
}

Result<void> prepare_note(const std::string& given, AttachmentSet set, const BrowserPrint& print,
    const std::filesystem::path& folder, PreparedAttachments& prepared)
{
    std::string path = std::string(text::trim_white_space(given));
    if (!attachable(path))
        return Error(kNotSaved);
    auto read = note::read_note_bounded(path);
    if (!read) {
        std::string text = text::ascii_lower(read.error().chain_text());
        // The reader's error text is searched for its size limits to pick a message; any other
        // failure is a plain read error.
        if (text.find("too large") != std::string::npos || text.find("too many") != std::string::npos)
            return Error("This note is too large to attach.");
        return Error("Couldn't read this note.");
    }
    note::NoteBundle bundle = read.release_value();

    std::string title = naming::lossy_text(std::filesystem::path(path).stem());
    if (title.empty() || naming::is_untitled_name(title))
        title = "Untitled note";
    // The counter starts at 1 and is shared across calls, so the first note's base ends in 1 and
    // the next in 2. Every file of a note starts with this base.
    std::string base = naming::clean_file_name(title) + " " + std::to_string(attachment_counter().fetch_add(1));

    std::vector<PagePdf> page_pdfs;
    std::set<std::string> used;
    bool lectures_moved_out = false;
    std::vector<std::string> keys;
    // Keys are gathered first because the loop below erases entries from bundle.media.
    for (const auto& [key, bytes] : bundle.media)
        if (exporting::is_pdf_name(key))
            keys.push_back(key);
    for (const std::string& key : keys) {
        size_t size = bundle.media[key].size();
        if (size > kLeftOutAbove) {
            // A PDF over 20 MiB is neither exported nor copied; only the notice tells of it.
            bundle.media.erase(key);
            prepared.notice = kTooLargeNotice;
            continue;
        }
        // The bytes are copied out before any erase, so a PDF taken out of the note is still
        // written as its own file.
        PagePdf page { page_pdf_name(key), bundle.media[key] };
        if (size > kTakenOutAbove || shown_pages(bundle.document, key) >= kTakenOutPages) {
            bundle.media.erase(key);
            lectures_moved_out = true;
        }
        // A later PDF with the same name gets the base as a prefix, so a second slides.pdf of note
        // Lecture 3 becomes Lecture 3 slides.pdf.
        if (!used.insert(page.name).second) {
            page.name = base + " " + page.name;
            used.insert(page.name);
        }
        page_pdfs.push_back(std::move(page));
    }

    exporting::NoteContents contents { std::move(bundle.document), std::move(bundle.media) };
    std::filesystem::path pdf = folder / (base + ".pdf");
    bool printed = false;
    if (set == AttachmentSet::PdfOnly) {
        // Browser printing reads the saved file at path, not the trimmed bundle, so its PDF still
        // holds the lecture PDFs taken out above.
        printed = print && print(path, title, pdf).is_ok();
        // The exporter sees only the trimmed bundle. So when printing failed after lecture PDFs
        // were taken out, the note is refused rather than exported without them.
        if (!printed && lectures_moved_out)
            return Error(title
                + ": its lecture PDFs need the PDF renderer, which is not ready yet (it downloads once). Try again in "
                  "a minute.");
    }
    if (!printed)
        TRY(exporting::export_note_for_attachment(contents, title, pdf, "pdf"));
    prepared.files.push_back(pdf);
    prepared.names.push_back(title + ".pdf");
    // PDF-only stops here, so no Markdown and no copies of embedded PDFs are made.
    if (set == AttachmentSet::PdfOnly)
        return {};

    std::filesystem::path markdown = folder / (base + ".md");
    TRY(exporting::export_note_for_attachment(contents, title, markdown, "md"));
    prepared.files.push_back(markdown);
    prepared.names.push_back(title + ".md");
    for (const PagePdf& page : page_pdfs) {
        // A copy on disk is named base - name, while the name shown to the page is the PDF's name
        // alone.
        std::filesystem::path copy = folder / (base + " - " + page.name);
        if (!write_whole(copy, page.bytes)) {
            std::error_code ignored;
            std::filesystem::remove(copy, ignored);
            // A failed copy is removed and skipped. The notice is overwritten each time, so only
            // the last one set survives.
            prepared.notice = kNotCopiedNotice;
            continue;
        }
        prepared.files.push_back(copy);
        prepared.names.push_back(page.name);
    }
    return {};
}

Result<PreparedAttachments> prepare_chat_attachments(
    const std::vector<std::string>& note_paths, AttachmentSet set, const BrowserPrint& print)
{
    std::filesystem::path folder = chat_folder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
        return Error("Couldn't prepare the attachment folder.");
    PreparedAttachments prepared;
    for (const std::string& path : note_paths)
        TRY(prepare_note(path, set, print, std::filesystem::absolute(folder), prepared));
    return prepared;
}

} // namespace

Result<void> render_with_browser(
    const std::filesystem::path& note, const std::string& title, const std::filesystem::path& target)
{
    return render_export::render_via_browser(
        { render_export::ExportItem { note.string(), title, title } }, target.string(), { true, false });
}

std::atomic<uint64_t>& attachment_counter()
{
    // A function-local static, made once and incremented atomically, so the numbers stay distinct
    // across calls and threads in one process.
    static std::atomic<uint64_t> counter { 1 };
    return counter;
}

std::filesystem::path chat_folder()
{
    return state::cache_dir("chat");
}

Result<PreparedAttachments> prepare_attachments(
    const std::vector<std::string>& note_paths, AttachmentSet set, const BrowserPrint& print)
{
    try {
        // Any exception from preparation becomes the one export error message.
        return prepare_chat_attachments(std::vector<std::string>(note_paths), set, print);
    } catch (...) {
        return Error(kCouldNotExport);
    }
}

Result<void> set_clipboard_files(const std::vector<std::string>& paths)
{
    auto clipboard = platform::clipboard();
    if (!clipboard)
        return Error("there is no clipboard");
    return clipboard->set_clipboard_files(paths);
}

std::string upload_mime(std::string_view file_name)
{
    std::string name = text::ascii_lower(std::string(file_name));
    // A name of three characters or fewer cannot end in any known suffix. The check runs on the
    // lowered name, so a.PNG gives image/png.
    if (name.size() <= 3)
        return "application/octet-stream";
    if (name.ends_with(".png"))
        return "image/png";
    if (name.ends_with(".jpg") || name.ends_with(".jpeg"))
        return "image/jpeg";
    if (name.ends_with(".webp"))
        return "image/webp";
    if (name.ends_with(".pdf"))
        return "application/pdf";
    return "application/octet-stream";
}

json::Value upload_payload_value(const UploadPayload& payload)
{
    json::Object object;
    object.set("name", json::Value(payload.name));
    object.set("mime", json::Value(payload.mime));
    object.set("b64", json::Value(payload.b64));
    return json::Value(std::move(object));
}

std::optional<UploadPayload> read_upload_payload(const std::filesystem::path& path)
{
    auto bytes = atomic::read_file_bytes(path);
    if (!bytes)
        return std::nullopt;
    // A file that cannot be read, or whose name is empty, gives no payload; otherwise the whole
    // file is base64 encoded.
    std::string name = naming::lossy_text(path.filename());
    if (name.empty())
        return std::nullopt;
    std::string mime = upload_mime(name);
    return UploadPayload { std::move(name), std::move(mime), text::base64_encode(bytes.value()) };
}

std::vector<UploadPayload> collect_upload_payloads(const std::vector<std::filesystem::path>& paths)
{
    std::vector<UploadPayload> payloads;
    // Unreadable files are skipped without an error, and the rest keep their order.
    for (const auto& path : paths)
        if (auto payload = read_upload_payload(path))
            payloads.push_back(std::move(*payload));
    return payloads;
}

} // namespace tn::chat_model
