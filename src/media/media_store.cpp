/*
 * Serves media bytes by key and brings files into the cache. read_media_range asks locate_media
 * where the key lives, clamps the requested range to the medium's length and caps it at the note
 * media limit. It then reads cache files and stored archive entries in place, and inflates
 * compressed entries only as far as the range needs. serve_media sniffs a key's type from its
 * first bytes once and leaves it with the registry. import_media_file hashes a file before copying
 * it into the cache, and prune_media_cache deletes old cache files that are not kept.
 */
#include "src/media/media_store.h"

#include "records/unique_fd.h"
#include "src/archive/note_zip.h"
#include "src/archive/zip_reader.h"
#include "src/atomic/sha256.h"
#include "src/media/media_key.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tn::media {

namespace fs = std::filesystem;
using atomic::FileError;
using atomic::FileResult;

namespace {

constexpr size_t kHeadBytes = 16;
// Hashing reads 64 KiB at a time; range reads ask pread for at most 1 MiB per call, so a large
// range grows its buffer in steps.
constexpr size_t kHashPiece = 65536;
constexpr size_t kReadPiece = 1 << 20;

// The default span is empty, and callers answer it with an empty string without touching the file.
struct Span {
    bool empty = true;
    uint64_t start = 0;
    uint64_t end = 0; // inclusive
};

// For length 10: start 4 with end kToEnd gives 4..9; start 10, end 3 with start 4, or length 0 all
// give the empty span.
Span clamp(uint64_t length, uint64_t start, uint64_t end)
{
    if (length == 0 || start >= length || end < start)
        return {};
    return Span { false, start, std::min(end, length - 1) };
}

// One answer is never larger than the largest medium a note may hold in
// memory, whatever size an archive claims for it.
FileResult<void> check_span(const Span& span, std::string_view key)
{
    // end - start is the span's length minus one, so a span of exactly media_entry_bytes bytes
    // passes and one more byte fails.
    if (span.end - span.start >= archive::NoteLimits {}.media_entry_bytes)
        return FileError("media entry too large: " + std::string(key));
    return {};
}

// Exactly the span's bytes at `base + span.start`; a file that has become
// shorter (or an entry claiming more than the file holds) is an error, never
// a short answer. The buffer grows with the bytes actually read.
FileResult<std::string> read_exact(const fs::path& path, uint64_t base, const Span& span)
{
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return FileError::os(errno);
    // For span 4..9, wanted is 6.
    uint64_t wanted = span.end - span.start + 1;
    std::string bytes;
    while (bytes.size() < wanted) {
        size_t piece = static_cast<size_t>(std::min<uint64_t>(wanted - bytes.size(), kReadPiece));
        size_t had = bytes.size();
        // The buffer grows by one piece before each read and is trimmed to what pread delivered.
        bytes.resize(had + piece);
        // Each read starts at the span's start plus what is already held, offset by base; for base
        // 1000 and span 4..9 the first read is at 1004.
        ssize_t n = ::pread(file.get(), bytes.data() + had, piece, static_cast<off_t>(base + span.start + had));
        if (n < 0 && errno == EINTR) {
            // An interrupted read undoes the growth and is retried.
            bytes.resize(had);
            continue;
        }
        if (n < 0)
            return FileError::os(errno);
        // End of file before the span is filled.
        if (n == 0)
            return FileError::os(EIO);
        bytes.resize(had + static_cast<size_t>(n));
    }
    return bytes;
}

// Inflates only up to the range's end, keeping only the range's bytes.
FileResult<std::string> read_compressed(const MediaLocation& location, const Span& span)
{
    archive::NoteZip zip = TRY(archive::NoteZip::open(location.path));
    std::optional<size_t> entry = zip.find(location.entry.entry_name);
    if (!entry)
        return FileError(archive::zip_error_text(-100)); // the reader's "end of list" text
    std::string data;
    uint64_t position = 0;
    // Range 100..199 with 128-byte pieces: the first piece (0..127) gives its last 28 bytes; the
    // second (128..255) gives its first 72; position becomes 256, past the end, so the callback
    // returns false and asks the stream to stop.
    TRY(zip.stream(*entry, [&](std::string_view piece) {
        uint64_t piece_end = position + piece.size();
        if (piece_end > span.start) {
            uint64_t from = span.start > position ? span.start - position : 0;
            uint64_t to = std::min<uint64_t>(piece.size(), span.end + 1 - position);
            data.append(piece.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
        }
        position = piece_end;
        return position <= span.end;
    }));
    // An entry that ends before the range does (one changed behind the
    // registration) is an error, as for stored media, never a short answer.
    if (data.size() != span.end - span.start + 1)
        return FileError::os(EIO);
    return data;
}

std::string extension_after_last_dot(std::string_view text)
{
    size_t dot = text.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(text.substr(dot + 1));
}

// The file name's extension as paths have it: none for ".hidden".
std::string path_extension(const fs::path& path)
{
    std::string name = path.filename().string();
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return "";
    return name.substr(dot + 1);
}

} // namespace

FileResult<std::string> read_media_range(std::string_view key, uint64_t start, uint64_t end)
{
    MediaLocation location = locate_media(key);
    switch (location.kind) {
    case MediaLocation::Kind::Missing:
        return FileError("media-missing: " + std::string(key));
    case MediaLocation::Kind::CacheFile: {
        std::error_code error;
        // The cache file's length is read now, so the range is clamped to the file as it is.
        uint64_t length = fs::file_size(location.path, error);
        if (error)
            return FileError::os(error.value());
        Span span = clamp(length, start, end);
        if (span.empty)
            return std::string();
        TRY(check_span(span, key));
        return read_exact(location.path, 0, span);
    }
    case MediaLocation::Kind::ArchiveEntry: {
        // The entry's length is the size registered for it; read_exact and read_compressed turn
        // any shortfall into an error.
        Span span = clamp(location.entry.size, start, end);
        if (span.empty)
            return std::string();
        TRY(check_span(span, key));
        // Stored entries are read at their data offset; compressed ones go through the ZIP reader.
        if (location.entry.stored)
            return read_exact(location.path, location.entry.data_offset, span);
        return read_compressed(location, span);
    }
    }
    return FileError("media-missing: " + std::string(key));
}

std::optional<note::MediaInfo> serve_media(std::string_view key_view)
{
    std::string key(key_view);
    MediaRegistry& registry = MediaRegistry::process();
    // Info recorded earlier, by a note read, a store or an earlier call, answers without touching
    // the file.
    if (auto known = registry.info(key))
        return known;
    MediaLocation location = locate_media(key);
    uint64_t size = 0;
    switch (location.kind) {
    case MediaLocation::Kind::Missing:
        return std::nullopt;
    case MediaLocation::Kind::CacheFile: {
        std::error_code error;
        size = fs::file_size(location.path, error);
        if (error)
            return std::nullopt;
        break;
    }
    case MediaLocation::Kind::ArchiveEntry:
        size = location.entry.size;
        break;
    }
    // The head is the first min(size, 16) bytes: size 5 gives 0..4, size 100 gives 0..15, and size
    // 0 gives 0..0, which clamps to empty.
    uint64_t head_end = size == 0 ? 0 : std::min<uint64_t>(size, kHeadBytes) - 1;
    // The key is located again inside read_media_range. If the head cannot be read, the type is
    // sniffed from the extension with an empty head, and the info is still kept.
    auto head = read_media_range(key, 0, head_end);
    note::MediaInfo info { media_mime(extension_after_last_dot(key), head ? head.value() : std::string()), size };
    registry.put_info(key, info);
    return info;
}

FileResult<StoredMediaFacts> import_media_file(const fs::path& path, uint64_t limit)
{
    struct stat info { };
    // Type and size come from stat, so a non-regular or oversized path is refused before it is
    // opened.
    if (::stat(path.c_str(), &info) != 0)
        return FileError("read " + path.string(), FileError::os(errno));
    if (!S_ISREG(info.st_mode))
        return FileError("not a file");
    // This stat size, not a count of bytes read, is the size recorded below.
    uint64_t size = static_cast<uint64_t>(info.st_size);
    if (size > limit)
        return FileError("file-too-large");
    std::string extension = normalize_media_ext(path_extension(path));

    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return FileError::os(errno);
    atomic::Sha256 hasher;
    std::string head;
    std::array<char, kHashPiece> piece;
    while (true) {
        ssize_t n = ::read(file.get(), piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FileError::os(errno);
        if (n == 0)
            break;
        // The head can gather across pieces until it holds 16 bytes.
        if (head.size() < kHeadBytes)
            head.append(piece.data(), std::min(static_cast<size_t>(n), kHeadBytes - head.size()));
        hasher.update(piece.data(), static_cast<size_t>(n));
    }
    std::string key = media_key_for_hex(atomic::hex_lower(hasher.finish()), extension);

    if (locate_media(key).kind == MediaLocation::Kind::Missing) {
        fs::path cache = media_cache_path(key);
        fs::path parent = cache.parent_path();
        std::error_code error;
        fs::create_directories(parent.empty() ? fs::path(".") : parent, error);
        if (error)
            return FileError::os(error.value());
        // The copy is made under a sibling .tmp name and renamed, so the cache path appears only
        // with a finished copy; overwrite_existing replaces a .tmp left by an earlier failed
        // import.
        fs::path copy = cache;
        copy += ".tmp";
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing, error);
        if (error)
            return FileError::os(error.value());
        // The cache ages the copy from the source's last change, as the
        // platform's file copy would.
        fs::last_write_time(copy, fs::last_write_time(path, error), error);
        if (error)
            return FileError::os(error.value());
        fs::rename(copy, cache, error);
        if (error)
            return FileError::os(error.value());
    }
    std::string mime = media_mime(extension, head);
    MediaRegistry::process().put_info(key, note::MediaInfo { mime, size });
    return StoredMediaFacts { key, mime, size };
}

void prune_media_cache(uint64_t days, const std::set<std::string>& keep)
{
    std::error_code error;
    fs::directory_iterator listing(media_cache_folder(), error);
    if (error)
        return;
    // days is capped at 2^40, so the product with 86400 (about 9.5e16 seconds) stays within int64;
    // 30 days gives 2,592,000 seconds.
    auto limit = std::chrono::seconds(static_cast<int64_t>(std::min<uint64_t>(days, 1ULL << 40) * 86400));
    auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry& entry : listing) {
        auto written = entry.last_write_time(error);
        // Files whose time cannot be read, or whose time lies in the future, are kept.
        if (error || written > now)
            continue;
        // A file exactly as old as the limit is kept.
        if (now - written <= limit)
            continue;
        if (keep.contains("media/" + entry.path().filename().string()))
            continue;
        // A folder is never a file to delete: remove() would empty-delete it.
        if (entry.is_directory(error))
            continue;
        // A removal that fails leaves the file, and the loop goes on.
        fs::remove(entry.path(), error);
    }
}

} // namespace tn::media
