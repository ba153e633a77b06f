#pragma once

// Notes turned into files a chat page can take, written into the cache's
// chat folder: for the chat sites (the full set) a PDF and a Markdown text of
// each note and a copy of each PDF lying on its pages; for the AI notebook
// (the PDF-only set) the note's PDF alone, printed by the browser first.
// Also the hand-over of files to the clipboard and to page scripts.

#include "records/json/value.h"
#include "records/result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tn::chat_model {

enum class AttachmentSet { Full, PdfOnly };

struct PreparedAttachments {
    std::vector<std::filesystem::path> files; // absolute
    std::vector<std::string> names; // what each is shown as
    std::optional<std::string> notice; // the last one raised
};

// The browser print of one note (its file, its title as title and header)
// into the target PDF. Any error means "not printed"; its text is dropped.
using BrowserPrint = std::function<Result<void>(
    const std::filesystem::path& note, const std::string& title, const std::filesystem::path& target)>;
// The headless browser's print road of the export area.
Result<void> render_with_browser(
    const std::filesystem::path& note, const std::string& title, const std::filesystem::path& target);

// Numbers the notes of a run: the first prepared note takes 1.
std::atomic<uint64_t>& attachment_counter();

// The chat folder of the cache.
std::filesystem::path chat_folder();

// Stops at the first error (files written before it stay); an unexpected
// failure of the work answers "Couldn't export this note.".
Result<PreparedAttachments> prepare_attachments(
    const std::vector<std::string>& note_paths, AttachmentSet set, const BrowserPrint& print = render_with_browser);

// Puts the files on the clipboard as a file list.
Result<void> set_clipboard_files(const std::vector<std::string>& paths);

// A file handed to a page script: {"name", "mime", "b64"}.
struct UploadPayload {
    std::string name;
    std::string mime;
    std::string b64;
};
json::Value upload_payload_value(const UploadPayload& payload);
// Nothing when the file cannot be read or the path has no file name.
std::optional<UploadPayload> read_upload_payload(const std::filesystem::path& path);
std::vector<UploadPayload> collect_upload_payloads(const std::vector<std::filesystem::path>& paths);
// The type a file is handed over as, from its name's ending.
std::string upload_mime(std::string_view file_name);

} // namespace tn::chat_model
