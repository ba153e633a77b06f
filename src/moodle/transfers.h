#pragma once

// Files from the Moodle site: the record that tells the front end what was
// stored ("moodle-download"), the text cleaning every page value goes
// through, and page transfers: a file's Base64 text in numbered chunks,
// decoded once at the end, recognised by its first bytes and stored.

#include "records/json/value.h"
#include "src/media/media_registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tn::moodle {

inline constexpr size_t kMaxChunkBytes = 262'144;
inline constexpr size_t kMaxTransferText = 83'886'080;
inline constexpr uint64_t kMaxFileBytes = 41'943'040;

// At most `limit` characters of the text looked at, control characters
// (C0, DEL, C1) among them dropped, white space trimmed at both ends.
std::string clip_text(std::string_view text, size_t limit);

struct MoodleDownload {
    std::string key;
    std::string mime;
    uint64_t size = 0;
    std::string name;
    bool completed = false;
    std::string message;
    bool insert = false;
    bool source = false;
    uint64_t token = 0;
};

json::Value download_record(const MoodleDownload& download);
// A completed download or transfer of the stored file.
MoodleDownload stored_download(const media::StoredMediaFacts& stored, std::string name);
// A failure: nothing stored, insert and source false.
MoodleDownload failed_download(std::string name, std::string message, uint64_t token = 0);
// "moodle-download" to every page; failures are ignored.
void emit_moodle_download(const MoodleDownload& download);

struct PdfTransfer {
    std::string name;
    std::string data;
    uint32_t next_index = 0;
    std::optional<std::string> error;
    bool insert = false;
    bool source = false;
    uint64_t token = 0;
};

PdfTransfer begin_pdf_transfer(const json::Value& message);
void append_pdf_chunk(PdfTransfer& transfer, const json::Value& message);
// Finishes the transfer in the slot (which is empty afterwards) and emits
// exactly one "moodle-download"; an empty slot does nothing.
void moodle_take_file(std::optional<PdfTransfer>& slot, std::optional<uint64_t> count);
// What moodle_take_file reports, without emitting it.
MoodleDownload finish_transfer(PdfTransfer transfer, std::optional<uint64_t> count);

// The media extension of transferred bytes: "pdf", "png", "jpg", "gif",
// "webp", or nothing for anything else (an empty file included).
std::optional<std::string> transfer_kind(std::string_view bytes);

// A JSON number written as a non-negative integer.
std::optional<uint64_t> unsigned_field(const json::Value& message, std::string_view key);

} // namespace tn::moodle
