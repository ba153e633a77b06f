/*
 * Builds and sends the "moodle-download" record, and assembles files that a page sends as Base64
 * text in numbered chunks. begin_pdf_transfer reads the start message into a PdfTransfer.
 * append_pdf_chunk adds each chunk in order and marks the transfer failed at the first bad one.
 * moodle_take_file empties the caller's slot and runs finish_transfer to decode, recognise,
 * size-check and store the bytes. It then emits one record, whether the transfer succeeded or
 * failed.
 */
#include "src/moodle/transfers.h"

#include "records/text/ascii.h"
#include "records/text/base64.h"
#include "records/text/white_space.h"
#include "src/moodle/session.h"

namespace tn::moodle {

namespace {

constexpr auto kInterrupted = "The PDF transfer was interrupted.";

bool base64_character(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
        || c == '=';
}

bool starts_with(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

} // namespace

std::string clip_text(std::string_view text, size_t limit)
{
    std::string kept;
    size_t characters = 0;
    // Counts characters, not bytes, and a dropped control character still uses up one of the
    // limit: with limit 3, "a\x01bc" keeps "ab".
    for (size_t i = 0; i < text.size() && characters < limit; ++characters) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length (110xxxxx 2, 1110xxxx 3, 11110xxx 4); a stray
        // continuation byte or any other byte counts as a one-byte character.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // Clamps a sequence cut short by the end of the text, so i never runs past its size.
        length = std::min(length, text.size() - i);
        bool control
            = c < 0x20 || c == 0x7F || (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F);
        if (!control)
            kept.append(text, i, length);
        i += length;
    }
    // Trimming comes after clipping, so leading white space uses up part of the limit and the
    // result can be shorter than limit.
    return std::string(text::trim_white_space(kept));
}

json::Value download_record(const MoodleDownload& d)
{
    return json::Value(json::Object::from_members({ { "key", json::Value(d.key) }, { "mime", json::Value(d.mime) },
        { "size", json::Value(d.size) }, { "name", json::Value(d.name) },
        { "state", json::Value(d.completed ? "completed" : "error") }, { "message", json::Value(d.message) },
        { "insert", json::Value(d.insert) }, { "source", json::Value(d.source) }, { "token", json::Value(d.token) } }));
}

MoodleDownload stored_download(const media::StoredMediaFacts& stored, std::string name)
{
    MoodleDownload d;
    d.key = stored.key;
    d.mime = stored.mime;
    d.size = stored.size;
    d.name = std::move(name);
    d.completed = true;
    return d;
}

MoodleDownload failed_download(std::string name, std::string message, uint64_t token)
{
    MoodleDownload d;
    d.name = std::move(name);
    d.message = std::move(message);
    d.token = token;
    return d;
}

void emit_moodle_download(const MoodleDownload& download)
{
    if (platform::AppHandle* app = session().app.load())
        app->emit("moodle-download", download_record(download), platform::EventTarget::Everywhere);
}

std::optional<uint64_t> unsigned_field(const json::Value& message, std::string_view key)
{
    const json::Value* value = message.find(key);
    if (value && value->kind() == json::Kind::Unsigned)
        return value->as_unsigned();
    return std::nullopt;
}

PdfTransfer begin_pdf_transfer(const json::Value& message)
{
    PdfTransfer transfer;
    const json::Value* name = message.find("name");
    // A missing or non-string name becomes "download.pdf"; a given name is clipped to 180
    // characters and can end up empty.
    transfer.name = name && name->is_string() ? clip_text(name->as_string(), 180) : "download.pdf";
    const json::Value* insert = message.find("insert");
    transfer.insert = insert && insert->is_bool() && insert->as_bool();
    const json::Value* source = message.find("source");
    transfer.source = source && source->is_bool() && source->as_bool();
    // A missing or non-integer token becomes 0, the same value failed_download uses by default.
    transfer.token = unsigned_field(message, "token").value_or(0);
    return transfer;
}

void append_pdf_chunk(PdfTransfer& transfer, const json::Value& message)
{
    // Once failed, the transfer ignores further chunks and stays failed until it is finished.
    if (transfer.error)
        return;
    const json::Value* chunk_value = message.find("b64");
    std::string_view chunk = chunk_value && chunk_value->is_string() ? std::string_view(chunk_value->as_string()) : "";
    std::optional<uint64_t> index = unsigned_field(message, "i");
    // The index must equal next_index exactly, so a repeated, skipped or missing "i" fails the
    // transfer. The size cap counts Base64 text, before decoding.
    bool refused = chunk.size() > kMaxChunkBytes || index != transfer.next_index
        || transfer.data.size() + chunk.size() > kMaxTransferText;
    // Only the standard Base64 alphabet and "=" pass; white space or URL-safe characters fail the
    // transfer.
    for (size_t i = 0; !refused && i < chunk.size(); ++i)
        refused = !base64_character(static_cast<unsigned char>(chunk[i]));
    if (refused) {
        transfer.error = kInterrupted;
        // Releases whatever text was already held, which can be up to kMaxTransferText bytes.
        transfer.data.clear();
        transfer.data.shrink_to_fit();
        return;
    }
    transfer.data.append(chunk);
    ++transfer.next_index;
}

std::optional<std::string> transfer_kind(std::string_view bytes)
{
    // Markup in the first 512 bytes, compared without regard to case, rules out PDF, so an HTML
    // page mentioning "%PDF" is not taken as a PDF. The PDF marker may sit anywhere in the first
    // 1024 bytes.
    std::string head = text::ascii_lower(bytes.substr(0, 512));
    bool markup = head.find("<!doctype") != std::string::npos || head.find("<head") != std::string::npos
        || head.find("<html") != std::string::npos || head.find("<body") != std::string::npos;
    if (!markup && bytes.substr(0, 1024).find("%PDF") != std::string_view::npos)
        return "pdf";
    if (starts_with(bytes, "\x89PNG"))
        return "png";
    if (starts_with(bytes, "\xFF\xD8\xFF"))
        return "jpg";
    if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a"))
        return "gif";
    // The size test makes sure bytes 8 to 11 exist before "WEBP" is compared there.
    if (bytes.size() >= 12 && starts_with(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP")
        return "webp";
    return std::nullopt;
}

MoodleDownload finish_transfer(PdfTransfer transfer, std::optional<uint64_t> count)
{
    if (transfer.error)
        return failed_download(transfer.name, *transfer.error, transfer.token);
    // A given count must equal the number of chunks accepted: count 5 with next_index 4 reports an
    // interrupted transfer. Without a count, this check is skipped.
    if (count && *count != transfer.next_index)
        return failed_download(transfer.name, kInterrupted, transfer.token);
    auto bytes = text::base64_decode_canonical(transfer.data);
    // Drops the Base64 text before storing, so it and the decoded bytes are not both held while
    // the file is written.
    transfer.data = {};
    if (!bytes)
        return failed_download(transfer.name, "The file transfer was interrupted.", transfer.token);
    std::optional<std::string> kind = transfer_kind(bytes.value());
    if (!kind)
        return failed_download(transfer.name, "That file can't be added to a note.", transfer.token);
    // The size cap is applied after recognition, so an unrecognised file that is also too large
    // reports only that it can't be added.
    if (bytes.value().size() > kMaxFileBytes)
        return failed_download(transfer.name, "That file is too large.", transfer.token);
    auto stored = media::store_media_bytes(bytes.value(), *kind);
    if (!stored)
        return failed_download(transfer.name, stored.error().chain_text(), transfer.token);
    MoodleDownload done = stored_download(stored.value(), transfer.name);
    done.insert = transfer.insert;
    done.source = transfer.source;
    done.token = transfer.token;
    return done;
}

void moodle_take_file(std::optional<PdfTransfer>& slot, std::optional<uint64_t> count)
{
    if (!slot)
        return;
    // The slot is emptied before finishing, so a second take on the same slot does nothing.
    PdfTransfer transfer = std::move(*slot);
    slot.reset();
    emit_moodle_download(finish_transfer(std::move(transfer), count));
}

} // namespace tn::moodle
