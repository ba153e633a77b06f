#include "src/media/note_media_table.h"

#include "records/text/ascii.h"
#include "records/unique_fd.h"
#include "src/archive/zip_reader.h"
#include "src/atomic/sha256.h"
#include "src/media/media_key.h"
#include "src/media/media_registry.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tn::media {

namespace fs = std::filesystem;
using atomic::FileError;
using atomic::FileResult;

namespace {

constexpr size_t kHeadBytes = 16;

bool is_image_extension(std::string_view extension)
{
    static constexpr std::array<std::string_view, 6> images = { "jpeg", "webp", "png", "jpg", "gif", "bmp" };
    for (std::string_view image : images)
        if (image == extension)
            return true;
    return false;
}

bool is_media_entry_name(std::string_view name)
{
    return name.size() >= 6 && name.starts_with("media/") && !name.ends_with('/')
        && name.find("..") == std::string_view::npos;
}

std::string extension_of(std::string_view name, bool lower)
{
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return "";
    std::string_view extension = name.substr(dot + 1);
    return lower ? text::ascii_lower(extension) : std::string(extension);
}

FileResult<std::string> read_stored_head(const std::string& path, uint64_t offset, uint64_t size)
{
    UniqueFd descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!descriptor)
        return FileError::os(errno);
    std::string head(static_cast<size_t>(std::min<uint64_t>(size, kHeadBytes)), '\0');
    size_t got = 0;
    while (got < head.size()) {
        ssize_t n = ::pread(descriptor.get(), head.data() + got, head.size() - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FileError::os(n < 0 ? errno : EIO);
        got += static_cast<size_t>(n);
    }
    return head;
}

FileResult<std::string> read_compressed_head(archive::ZipReader& zip)
{
    TRY(zip.open_entry());
    std::string head(kHeadBytes, '\0');
    size_t got = 0;
    while (got < kHeadBytes) {
        auto n = zip.read(head.data() + got, kHeadBytes - got);
        if (n.is_error()) {
            (void)zip.close_entry();
            return n.release_error();
        }
        if (n.value() == 0)
            break;
        got += n.value();
    }
    head.resize(got);
    // Closing early skips the CRC check, which needs the whole entry.
    (void)zip.close_entry();
    return head;
}

struct Hashed {
    std::string hex;
    std::string head;
};

// An older-form entry: hashed through a fixed buffer, its CRC checked.
FileResult<Hashed> hash_entry(archive::ZipReader& zip)
{
    TRY(zip.open_entry());
    atomic::Sha256 hasher;
    Hashed result;
    std::array<char, 8192> buffer;
    while (true) {
        auto n = zip.read(buffer.data(), buffer.size());
        if (n.is_error()) {
            (void)zip.close_entry();
            return n.release_error();
        }
        if (n.value() == 0)
            break;
        if (result.head.size() < kHeadBytes)
            result.head.append(buffer.data(), std::min(n.value(), kHeadBytes - result.head.size()));
        hasher.update(buffer.data(), n.value());
    }
    TRY(zip.close_entry());
    result.hex = atomic::hex_lower(hasher.finish());
    return result;
}

} // namespace

FileResult<NoteMediaTable> read_note_full(const std::string& path)
{
    std::error_code error;
    uint64_t size = fs::file_size(path, error);
    if (error)
        return FileError("read " + path);
    RegisteredNote note;
    note.stamp_size = size;
    if (auto time = fs::last_write_time(path, error); !error)
        note.stamp_time = time;

    if (!UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)))
        return FileError("read " + path, FileError::os(errno));
    auto opened = archive::ZipReader::open_file(path);
    if (opened.is_error())
        return FileError("not a valid .note ZIP", opened.release_error());
    archive::ZipReader& zip = *opened.value();

    NoteMediaTable table;
    bool more = TRY(zip.go_first());
    for (; more; more = TRY(zip.go_next())) {
        archive::ZipEntryInfo info = TRY(zip.current());
        if (!is_media_entry_name(info.name))
            continue;
        ArchiveMediaEntry entry;
        entry.stored = info.stored();
        entry.entry_name = info.name;
        entry.size = info.uncompressed_size;
        TRY(zip.open_entry_raw());
        entry.data_offset = zip.open_entry_data_offset();
        TRY(zip.close_entry());

        std::string extension = extension_of(info.name, true);
        std::string key;
        std::string head;
        if (is_media_key(info.name)) {
            key = info.name;
            if (is_image_extension(extension_of(key, false)))
                head = entry.stored ? TRY(read_stored_head(path, entry.data_offset, entry.size))
                                    : TRY(read_compressed_head(zip));
        } else {
            Hashed hashed = TRY(hash_entry(zip));
            key = media_key_for_hex(hashed.hex, normalize_media_ext(extension));
            head = std::move(hashed.head);
            table.rekeyed[info.name] = key;
        }
        table.media[key] = note::MediaInfo { media_mime(extension, head), info.uncompressed_size };
        note.entries[key] = std::move(entry);
    }

    MediaRegistry::process().record_note(path, std::move(note), table.media);
    return table;
}

} // namespace tn::media
