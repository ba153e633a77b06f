/*
 * Wraps minizip's unzip API, reading either a stdio stream from open_zip_stream or a byte range in
 * memory through callbacks. Impl owns the minizip handle and the memory stream, and records
 * whether an entry is open and how, so the destructor can close it. Callers move with
 * go_first/go_next, go_to or a saved ZipPosition, then open the current entry, read until 0 and
 * close it. Every minizip status becomes a FileError through zip_error_text.
 */
#include "src/archive/zip_reader.h"

#include "src/archive/zip_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <minizip/unzip.h>
#include <unistd.h>

namespace tn::archive {

namespace {

// Memory archives: minizip reads through these callbacks.
struct MemoryStream {
    std::string_view bytes;
    uint64_t position = 0;
};

// The handle minizip keeps is the opaque pointer, the MemoryStream itself, so every other callback
// receives it as `stream`.
voidpf ZCALLBACK memory_open(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong ZCALLBACK memory_read(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    if (memory->position >= memory->bytes.size())
        return 0;
    uint64_t available = memory->bytes.size() - memory->position;
    // Copies what is left or what was asked, whichever is less: 100 bytes at position 90 with size
    // 8192 gives 10.
    uLong count = static_cast<uLong>(std::min<uint64_t>(available, size));
    std::memcpy(buffer, memory->bytes.data() + memory->position, count);
    memory->position += count;
    return count;
}

uLong ZCALLBACK memory_write(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK memory_tell(voidpf, voidpf stream)
{
    return static_cast<MemoryStream*>(stream)->position;
}

long ZCALLBACK memory_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0
        : origin == ZLIB_FILEFUNC_SEEK_CUR           ? memory->position
                                                     : memory->bytes.size();
    uint64_t target = base + offset;
    // A target past the end is refused with -1 and the position is left unchanged; a target
    // exactly at the end is allowed.
    if (target > memory->bytes.size())
        return -1;
    memory->position = target;
    return 0;
}

int ZCALLBACK memory_close(voidpf, voidpf)
{
    return 0;
}
int ZCALLBACK memory_error(voidpf, voidpf)
{
    return 0;
}

// File archives: the FILE* is opened here (so that its failure carries the
// system's text) and handed to minizip in place of a file name.
} // namespace

// Members are destroyed after the destructor body, so the minizip handle is closed while the
// MemoryStream it reads through still exists.
struct ZipReader::Impl {
    unzFile zip = nullptr;
    std::unique_ptr<MemoryStream> memory;
    bool entry_open = false;
    bool entry_raw = false;

    ~Impl()
    {
        if (zip) {
            if (entry_open)
                unzCloseCurrentFile(zip);
            unzClose(zip);
        }
    }
};

ZipReader::ZipReader(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}
ZipReader::~ZipReader() = default;

FileResult<std::unique_ptr<ZipReader>> ZipReader::open_file(const std::filesystem::path& path)
{
    auto stream = open_zip_stream(path, O_RDONLY, "rb");
    if (!stream)
        return stream.release_error();
    FILE* file = stream.value().file;
    zlib_filefunc64_def functions = stream.value().functions;
    auto impl = std::make_unique<Impl>();
    // The FILE* goes in place of a file name; the stream's open function hands it back to minizip.
    impl->zip = unzOpen2_64(file, &functions);
    // On failure minizip has already closed the stream through its callbacks.
    if (!impl->zip)
        return FileError(zip_error_text(UNZ_BADZIPFILE));
    return std::unique_ptr<ZipReader>(new ZipReader(std::move(impl)));
}

FileResult<std::unique_ptr<ZipReader>> ZipReader::open_memory(std::string_view bytes)
{
    auto impl = std::make_unique<Impl>();
    impl->memory = std::make_unique<MemoryStream>(MemoryStream { bytes, 0 });
    zlib_filefunc64_def functions {};
    functions.zopen64_file = memory_open;
    functions.zread_file = memory_read;
    functions.zwrite_file = memory_write;
    functions.ztell64_file = memory_tell;
    functions.zseek64_file = memory_seek;
    functions.zclose_file = memory_close;
    functions.zerror_file = memory_error;
    functions.opaque = impl->memory.get();
    // memory_open ignores the name; only the opaque MemoryStream matters. Any failure is reported
    // as a missing central directory.
    impl->zip = unzOpen2_64("memory", &functions);
    if (!impl->zip)
        return FileError(zip_error_text(UNZ_BADZIPFILE));
    return std::unique_ptr<ZipReader>(new ZipReader(std::move(impl)));
}

uint64_t ZipReader::entry_count() const
{
    unz_global_info64 info {};
    // A failure reads as an empty archive: 0, not an error.
    if (unzGetGlobalInfo64(m_impl->zip, &info) != UNZ_OK)
        return 0;
    return info.number_entry;
}

// Turns a move status into true (on an entry), false (past the last entry) or an error.
static FileResult<bool> moved(int code)
{
    if (code == UNZ_OK)
        return true;
    if (code == UNZ_END_OF_LIST_OF_FILE)
        return false;
    return FileError(zip_error_text(code));
}

FileResult<bool> ZipReader::go_first()
{
    return moved(unzGoToFirstFile(m_impl->zip));
}

FileResult<bool> ZipReader::go_next()
{
    return moved(unzGoToNextFile(m_impl->zip));
}

FileResult<bool> ZipReader::go_to(std::string_view name)
{
    // A linear walk over the whole directory comparing decoded names; on a match that entry stays
    // current, and with no match the walk has run off the end.
    bool more = TRY(go_first());
    while (more) {
        ZipEntryInfo info = TRY(current());
        if (info.name == name)
            return true;
        more = TRY(go_next());
    }
    return false;
}

FileResult<ZipEntryInfo> ZipReader::current()
{
    unz_file_info64 info {};
    // The first call only learns the name's length; the second fills a buffer of exactly that
    // size, so no name is cut short.
    int code = unzGetCurrentFileInfo64(m_impl->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (code != UNZ_OK)
        return FileError(zip_error_text(code));
    std::string raw(info.size_filename, '\0');
    code = unzGetCurrentFileInfo64(
        m_impl->zip, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0, nullptr, 0);
    if (code != UNZ_OK)
        return FileError(zip_error_text(code));
    ZipEntryInfo entry;
    entry.name = decode_entry_name(raw);
    entry.method = static_cast<uint16_t>(info.compression_method);
    entry.crc = static_cast<uint32_t>(info.crc);
    entry.compressed_size = info.compressed_size;
    entry.uncompressed_size = info.uncompressed_size;
    entry.dos_date_time = static_cast<uint32_t>(info.dosDate);
    entry.external_attributes = static_cast<uint32_t>(info.external_fa);
    entry.made_by = static_cast<uint16_t>(info.version);
    return entry;
}

FileResult<ZipPosition> ZipReader::position()
{
    unz64_file_pos position {};
    int code = unzGetFilePos64(m_impl->zip, &position);
    if (code != UNZ_OK)
        return FileError(zip_error_text(code));
    return ZipPosition { position.pos_in_zip_directory, position.num_of_file };
}

FileResult<void> ZipReader::go_to_position(const ZipPosition& position)
{
    unz64_file_pos target { position.directory_offset, position.entry_number };
    int code = unzGoToFilePos64(m_impl->zip, &target);
    if (code != UNZ_OK)
        return FileError(zip_error_text(code));
    return {};
}

FileResult<void> ZipReader::open_entry()
{
    int code = unzOpenCurrentFile(m_impl->zip);
    if (code != UNZ_OK)
        return FileError(zip_error_text(code));
    m_impl->entry_open = true;
    m_impl->entry_raw = false;
    return {};
}

FileResult<void> ZipReader::open_entry_raw()
{
    int method = 0, level = 0;
    // The last argument 1 asks for raw data; the method and level minizip reports back are not
    // kept.
    int code = unzOpenCurrentFile2(m_impl->zip, &method, &level, 1);
    if (code != UNZ_OK)
        return FileError(zip_error_text(code));
    m_impl->entry_open = true;
    m_impl->entry_raw = true;
    return {};
}

uint64_t ZipReader::open_entry_data_offset()
{
    return unzGetCurrentFileZStreamPos64(m_impl->zip);
}

FileResult<size_t> ZipReader::read(void* buffer, size_t size)
{
    // unzReadCurrentFile takes an unsigned length and returns an int, so one call asks for at most
    // 1 GiB (1 << 30); negative results are minizip error codes.
    int got = unzReadCurrentFile(m_impl->zip, buffer, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
    if (got < 0)
        return FileError(zip_error_text(got));
    return static_cast<size_t>(got);
}

FileResult<void> ZipReader::close_entry()
{
    if (!m_impl->entry_open)
        return {};
    // The flag is cleared before minizip is asked, so a close that fails is not repeated by the
    // destructor.
    m_impl->entry_open = false;
    int code = unzCloseCurrentFile(m_impl->zip);
    if (code != UNZ_OK)
        return FileError(zip_error_text(code));
    return {};
}

FileResult<std::string> ZipReader::read_entry()
{
    TRY(open_entry());
    std::string data;
    char buffer[8192];
    while (true) {
        auto got = read(buffer, sizeof buffer);
        // The read error is what gets reported; a failure while closing is dropped.
        if (got.is_error()) {
            (void)close_entry();
            return got.release_error();
        }
        if (got.value() == 0)
            break;
        data.append(buffer, got.value());
    }
    // Closing after a full decompressed read is where a checksum mismatch surfaces, so its error
    // is returned.
    TRY(close_entry());
    return data;
}

} // namespace tn::archive
