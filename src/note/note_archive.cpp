/*
 * Reads and writes .note ZIP archives. Reading goes through NoteZip, which enforces NoteLimits.
 * read_note_json pulls only note.json, while read_note_bounded opens the file, turns a zero-byte
 * file into a new note, and hands the archive to parse_bundle for note.json and the media entries.
 * Writing starts in write_note_file, which stamps the document and prunes unreferenced media, then
 * passes through check_writable and build_note_archive to the atomic writer.
 */
#include "src/note/note_archive.h"

#include "records/unique_fd.h"
#include "src/archive/note_zip.h"
#include "src/archive/zip_reader.h"
#include "src/archive/zip_writer.h"
#include "src/atomic/atomic_write.h"
#include "src/naming/text_case.h"
#include "src/note/file_times.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <variant>

namespace tn::note {

namespace fs = std::filesystem;

namespace {

bool is_media_entry(std::string_view name)
{
    // Only entries under "media/" that do not end in "/" count, so a bare "media/" and any
    // directory entry are skipped.
    return name.size() >= 6 && name.starts_with("media/") && !name.ends_with('/');
}

// The zero-byte rule: a note file created empty (say, in the file manager)
// becomes a new note the first time it is read.
NoteDocument initialise_empty_note(const fs::path& path)
{
    NoteBundle bundle { new_note_document().document, {} };
    if (auto created = file_creation_time(path)) {
        bundle.document.meta.created = *created;
        bundle.document.meta.modified = *created;
    }
    (void)write_note_file(path, bundle);
    return std::move(bundle.document);
}

FileResult<NoteBundle> parse_bundle(std::unique_ptr<archive::ZipReader> reader, const NoteLimits& limits)
{
    archive::NoteZip zip = TRY(archive::NoteZip::index(std::move(reader), limits));
    NoteBundle bundle;
    std::string note_json;
    uint64_t total = 0;
    const std::vector<archive::ZipEntryInfo>& entries = zip.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const archive::ZipEntryInfo& info = entries[i];
        // Sizes are summed with saturation, so a huge declared size cannot wrap around and slip
        // under the limit; the check runs before each entry is read.
        total = (total > UINT64_MAX - info.uncompressed_size) ? UINT64_MAX : total + info.uncompressed_size;
        if (total > limits.total_bytes)
            return FileError("note is too large");
        if (info.name == "note.json") {
            note_json = TRY(zip.read(i, limits.note_json_bytes, "note.json is too large"));
        } else if (is_media_entry(info.name)) {
            // A media name containing ".." anywhere is refused, not only where ".." is a whole
            // path segment.
            if (info.name.find("..") != std::string::npos)
                return FileError("invalid media path " + info.name);
            std::string too_large = "media entry too large: " + info.name;
            bundle.media[info.name] = TRY(zip.read(i, limits.media_entry_bytes, too_large));
        }
    }
    // Entries other than note.json and media are ignored, and a note.json that reads as empty
    // counts as missing.
    if (note_json.empty())
        return FileError("note.json missing");
    bundle.document = TRY(parse_note_json(note_json));
    return bundle;
}

} // namespace

std::string newer_version_text(uint32_t version)
{
    return "this note was written by a newer Tessarine (version " + std::to_string(version) + "); it opens read-only";
}

FileResult<NoteDocument> parse_note_json(std::string_view bytes)
{
    auto document = read_note_document(bytes);
    if (document.is_error())
        return FileError("invalid note.json", FileError(document.error().text()));
    // The format string must match note_format exactly; any other value is refused before the
    // document is used.
    if (document.value().format != note_format)
        return FileError("unknown format " + document.value().format);
    return document.release_value();
}

FileResult<NoteDocument> read_note_json(const fs::path& path, const NoteLimits& limits)
{
    std::string text = naming::lossy_text(path);
    archive::NoteZip zip = TRY(archive::NoteZip::open(path, limits));
    std::optional<size_t> entry = zip.find("note.json");
    if (!entry)
        return FileError("note.json missing", FileError("no entry named note.json"));
    // Unlike a plain read of the entry, every failure here names the file:
    // the reader that lists and indexes notes meets other people's notes.
    auto bytes = zip.read(*entry, limits.note_json_bytes, "note.json is too large");
    if (bytes.is_error())
        return FileError("parse " + text, bytes.release_error());
    auto document = parse_note_json(bytes.value());
    if (document.is_error())
        return FileError("parse " + text, document.release_error());
    return document.release_value();
}

FileResult<NoteBundle> read_note_bounded(const fs::path& path, const NoteLimits& limits)
{
    std::string text = naming::lossy_text(path);
    // The archive is read through the file rather than copied into memory
    // whole: only the entries the bundle keeps are held.
    struct stat info { };
    int cause = 0;
    {
        UniqueFd descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!descriptor)
            return FileError("read " + text, FileError::os(errno));
        // The descriptor is closed at the end of this block, before ZipReader opens the path
        // itself; a directory is reported as EISDIR instead of being left to the ZIP reader.
        cause = ::fstat(descriptor.get(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    }
    if (cause != 0)
        return FileError("read " + text, FileError::os(cause));
    if (info.st_size == 0)
        return NoteBundle { initialise_empty_note(path), {} };
    auto opened = archive::ZipReader::open_file(path);
    if (opened.is_error())
        return FileError("parse " + text, FileError("not a valid .note ZIP", opened.release_error()));
    auto bundle = parse_bundle(opened.release_value(), limits);
    if (bundle.is_error())
        return FileError("parse " + text, bundle.release_error());
    return bundle.release_value();
}

FileResult<std::string> build_note_archive(
    const std::string& note_json, const std::map<std::string, std::string>& media)
{
    std::string out;
    auto writer = TRY(archive::ZipWriter::create_memory(out));
    // note.json goes first and is deflated; media entries follow uncompressed, in the map's
    // ascending key order.
    TRY(writer->begin_entry(
        "note.json", archive::ZipWriter::Method::Deflate, archive::kNoteJsonLevel, note_json.size()));
    TRY(writer->write(note_json.data(), note_json.size()));
    TRY(writer->end_entry());
    for (const auto& [name, bytes] : media) {
        TRY(writer->begin_entry(name, archive::ZipWriter::Method::Stored, 0, bytes.size()));
        TRY(writer->write(bytes.data(), bytes.size()));
        TRY(writer->end_entry());
    }
    TRY(writer->finish());
    writer.reset();
    return out;
}

FileResult<void> write_note_file(const fs::path& path, NoteBundle& bundle)
{
    NoteDocument& document = bundle.document;
    // Versions 2 and above open read-only in the loader, so they are never written back.
    if (document.version > 1)
        return FileError(newer_version_text(document.version));
    document.meta.modified = timestamp_now();
    document.meta.app_version = std::string(app_version);
    document.format = std::string(note_format);

    std::set<std::string> referenced = referenced_media_keys(document);
    // Media the document no longer refers to are dropped here, before the size checks count
    // entries.
    std::erase_if(bundle.media, [&](const auto& entry) { return !referenced.contains(entry.first); });

    std::string note_json = note_json_writer(document);
    TRY(check_writable(note_json.size(), bundle.media.size()));
    std::string archive = TRY(build_note_archive(note_json, bundle.media));
    return atomic::write_file_atomic(path, archive, atomic::Backup::Yes);
}

FileResult<void> check_writable(uint64_t note_json_bytes, uint64_t media_count)
{
    // A note the readers would refuse is never written: the save would
    // succeed and the note would not open again.
    NoteLimits limits;
    if (note_json_bytes > limits.note_json_bytes)
        return FileError("note.json is too large");
    // The extra entry is note.json itself: with a limit of N entries, a note can hold at most N -
    // 1 media.
    if (media_count + 1 > limits.entries)
        return FileError("note has too many entries");
    return {};
}

std::set<std::string> referenced_media_keys(const NoteDocument& document)
{
    std::set<std::string> keys;
    // Only top-level objects are inspected. Readable objects give their media field by type, and
    // raw objects give only a string "media" member.
    for (const CanvasObject& object : document.canvas.objects.readable) {
        if (const auto* image = std::get_if<ImageObject>(&object))
            keys.insert(image->media);
        else if (const auto* pdf = std::get_if<PdfObject>(&object))
            keys.insert(pdf->media);
        else if (const auto* file = std::get_if<FileObject>(&object))
            keys.insert(file->media);
    }
    for (const json::Value& raw : document.canvas.objects.unreadable) {
        const json::Value* media = raw.find("media");
        if (media && media->is_string())
            keys.insert(media->as_string());
    }
    return keys;
}

std::string new_object_id(char prefix)
{
    // Prefix 'i' gives "i_" plus the first 8 hex digits of the UUID, ten characters in all.
    return std::string(1, prefix) + "_" + naming::new_uuid_text().substr(0, 8);
}

} // namespace tn::note
