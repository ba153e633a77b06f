/*
 * Writes a new note archive beside the target and swaps it in. write_archive streams note.json,
 * deflated, then each requested medium as a stored entry. Media bytes come from a media cache file
 * or another archive found through locate_media, and SourceArchives keeps each source archive open
 * only once. write_note_streaming orders the steps: resolve and check the target, write the
 * temporary file, read it back through verify_note_archive, run the caller's hook, back up the old
 * note if asked and rename. A failure before the backup removes the temporary file and leaves the
 * old note as it was.
 */
#include "src/note/note_stream_writer.h"

#include "records/unique_fd.h"
#include "src/archive/note_zip.h"
#include "src/archive/zip_writer.h"
#include "src/media/media_registry.h"
#include "src/naming/text_case.h"
#include "src/note/note_archive.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace tn::note {

namespace fs = std::filesystem;
using atomic::FileError;
using atomic::FileResult;

namespace {

// Size of the stack buffer used for copying cache files and for reading entries back during
// verification.
constexpr size_t kBufferSize = 8192;

FileResult<void> copy_cache_file(archive::ZipWriter& writer, const std::string& key, const fs::path& file)
{
    UniqueFd descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!descriptor)
        return FileError::os(errno);
    std::error_code error;
    uint64_t size = fs::file_size(file, error);
    // When file_size fails, 0 is declared as the entry size. Reads retry on EINTR and stop at end
    // of file; any other read error aborts the entry.
    TRY(writer.begin_entry(key, archive::ZipWriter::Method::Stored, 0, error ? 0 : size));
    char buffer[kBufferSize];
    while (true) {
        ssize_t n = ::read(descriptor.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FileError::os(errno);
        if (n == 0)
            break;
        TRY(writer.write(buffer, static_cast<size_t>(n)));
    }
    return writer.end_entry();
}

FileResult<void> copy_decompressed(
    archive::ZipWriter& writer, archive::NoteZip& source, size_t entry, const std::string& key)
{
    TRY(writer.begin_entry(key, archive::ZipWriter::Method::Stored, 0, source.entries()[entry].uncompressed_size));
    FileResult<void> written;
    // The callback keeps each write's result and returns false to stop at the first failed write;
    // the stream's own error is checked first, then the kept write error.
    TRY(source.stream(entry, [&](std::string_view piece) {
        written = writer.write(piece.data(), piece.size());
        return written.is_ok();
    }));
    TRY(std::move(written));
    return writer.end_entry();
}

// Each source note is opened at most once per save.
class SourceArchives {
public:
    // std::map nodes do not move on insertion, so returned pointers stay valid while later sources
    // are opened.
    FileResult<archive::NoteZip*> get(const fs::path& note)
    {
        auto it = m_open.find(note);
        if (it != m_open.end())
            return &it->second;
        archive::NoteZip zip = TRY(archive::NoteZip::open(note));
        return &m_open.emplace(note, std::move(zip)).first->second;
    }

private:
    std::map<fs::path, archive::NoteZip> m_open;
};

FileResult<void> write_archive(const fs::path& temp, const fs::path& target, std::string_view note_json,
    const std::vector<std::string>& keys, const std::set<std::string>& previous)
{
    auto created = archive::ZipWriter::create(temp);
    if (created.is_error())
        return FileError("create temp " + naming::lossy_text(temp), created.release_error());
    archive::ZipWriter& writer = *created.value();
    // note.json is always the first entry and the only deflated one written here; media entries
    // are stored.
    TRY(writer.begin_entry(
        "note.json", archive::ZipWriter::Method::Deflate, archive::kNoteJsonLevel, note_json.size()));
    TRY(writer.write(note_json.data(), note_json.size()));
    TRY(writer.end_entry());

    SourceArchives sources;
    std::set<std::string> written;
    for (const std::string& key : keys) {
        media::MediaLocation location = media::locate_media(key);
        // Keys whose location is neither a cache file nor an archive entry are not written, nor is
        // an archive entry missing from its source; the check after the loop decides whether that
        // is fatal.
        if (location.kind == media::MediaLocation::Kind::CacheFile) {
            TRY(copy_cache_file(writer, key, location.path));
            written.insert(key);
        } else if (location.kind == media::MediaLocation::Kind::ArchiveEntry) {
            archive::NoteZip* source = TRY(sources.get(location.path));
            std::optional<size_t> entry = source->find(location.entry.entry_name);
            if (!entry)
                continue;
            const archive::ZipEntryInfo& info = source->entries()[*entry];
            written.insert(key);
            // A source entry that is already stored is copied raw without decompressing; a
            // compressed one is decompressed and written stored.
            if (info.stored()) {
                archive::ZipReader* reader = TRY(source->select(*entry));
                TRY(writer.copy_raw_entry(*reader, info, key));
            } else {
                TRY(copy_decompressed(writer, *source, *entry, key));
            }
        }
    }
    // Only keys the old archive had are protected: a new key that could not be written is simply
    // absent from the result.
    for (const std::string& key : keys) {
        if (previous.contains(key) && !written.contains(key))
            return FileError(
                "media-lost: " + key + " is in the saved note but could not be read, so nothing was written");
    }
    TRY(writer.finish());
    // The finished temporary file is reopened to give it the target's mode and flush it before
    // verification.
    UniqueFd descriptor(::open(temp.c_str(), O_RDONLY | O_CLOEXEC));
    if (!descriptor)
        return FileError::os(errno);
    TRY(atomic::take_mode_of(descriptor.get(), target));
    return atomic::flush_and_close(std::move(descriptor));
}

} // namespace

// Data goes into a throwaway buffer only so the reader checks it; each failure is wrapped as
// "damaged entry <name>".
FileResult<void> verify_note_archive(const fs::path& path)
{
    auto reader = TRY(archive::ZipReader::open_file(path));
    bool more = TRY(reader->go_first());
    char buffer[kBufferSize];
    for (; more; more = TRY(reader->go_next())) {
        archive::ZipEntryInfo info = TRY(reader->current());
        auto damaged = [&](FileError cause) { return FileError("damaged entry " + info.name, std::move(cause)); };
        if (auto opened = reader->open_entry(); opened.is_error())
            return damaged(opened.release_error());
        while (true) {
            auto n = reader->read(buffer, sizeof buffer);
            if (n.is_error()) {
                (void)reader->close_entry();
                return damaged(n.release_error());
            }
            if (n.value() == 0)
                break;
        }
        if (auto closed = reader->close_entry(); closed.is_error())
            return damaged(closed.release_error());
    }
    return {};
}

FileResult<void> write_note_streaming(const fs::path& given, atomic::Backup backup, std::string_view note_json,
    const std::vector<std::string>& keys, const std::set<std::string>& previous, const BeforeReplace& before_replace)
{
    // The link is resolved first so the temporary file, backup and rename all act on the real
    // file; check_writable gets the JSON size and key count before anything is created.
    fs::path target = TRY(atomic::resolve_write_target(given));
    TRY(check_writable(note_json.size(), keys.size()));
    fs::path parent = target.parent_path();
    std::error_code error;
    // A bare file name has an empty parent, which means the current folder.
    fs::create_directories(parent.empty() ? fs::path(".") : parent, error);
    if (error)
        return FileError::os(error.value());
    atomic::sweep_stale_temps(target);
    fs::path temp = atomic::temp_path_for(target);

    // Each step runs only if every earlier one succeeded: write, verify, then the caller's hook.
    auto written = write_archive(temp, target, note_json, keys, previous);
    if (written.is_ok())
        written = verify_note_archive(temp);
    if (written.is_ok() && before_replace)
        written = before_replace(temp);
    if (written.is_error()) {
        fs::remove(temp, error);
        return written;
    }
    // The backup's result is not checked, so a failed backup does not stop the replacement.
    if (backup == atomic::Backup::Yes)
        atomic::backup_before_replace(target);
    return atomic::replace_with_retries(temp, target);
}

} // namespace tn::note
