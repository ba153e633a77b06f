/*
 * Implements ZipWriter on minizip's zip API, writing to a file opened through open_zip_stream or
 * into a std::string through sink callbacks. A caller runs begin_entry, write and end_entry for
 * each new entry, or copy_raw_entry to bring over a ZipReader entry unchanged, then finish to
 * write the central directory. Impl's entry_open flag lets the destructor close an entry left open
 * before closing the archive.
 */
#include "src/archive/zip_writer.h"

#include "src/archive/zip_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

namespace tn::archive {

namespace {

// Sizes at or above this value, 4294967295, are given ZIP64 fields.
constexpr uint64_t kZip64Threshold = 0xFFFFFFFFull;

FileError write_error(int code)
{
    // Each caller sets errno to 0 before its minizip call, so a ZIP_ERRNO with no system error
    // falls back to the numeric text.
    if (code == ZIP_ERRNO && errno != 0)
        return FileError::os(errno);
    return FileError("ZIP writer error " + std::to_string(code));
}

zip_fileinfo epoch_info(uint32_t dos_date_time)
{
    zip_fileinfo info {};
    info.dosDate = dos_date_time;
    return info;
}

struct MemorySink {
    std::string* out = nullptr;
    uint64_t position = 0;
};

voidpf ZCALLBACK sink_open(voidpf opaque, const void*, int)
{
    return opaque;
}
uLong ZCALLBACK sink_read(voidpf, voidpf, void*, uLong)
{
    return 0;
}

// Writes at the current position, growing the string when needed, so minizip can seek back and
// overwrite bytes it already wrote.
uLong ZCALLBACK sink_write(voidpf, voidpf stream, const void* data, uLong size)
{
    auto* sink = static_cast<MemorySink*>(stream);
    if (sink->out->size() < sink->position + size)
        sink->out->resize(sink->position + size);
    std::memcpy(sink->out->data() + sink->position, data, size);
    sink->position += size;
    return size;
}

ZPOS64_T ZCALLBACK sink_tell(voidpf, voidpf stream)
{
    return static_cast<MemorySink*>(stream)->position;
}

long ZCALLBACK sink_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* sink = static_cast<MemorySink*>(stream);
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0
        : origin == ZLIB_FILEFUNC_SEEK_CUR           ? sink->position
                                                     : sink->out->size();
    // A seek beyond the string's end is accepted; the next write grows the string to reach it.
    sink->position = base + offset;
    return 0;
}

int ZCALLBACK sink_close(voidpf, voidpf)
{
    return 0;
}
int ZCALLBACK sink_error(voidpf, voidpf)
{
    return 0;
}

} // namespace

struct ZipWriter::Impl {
    std::unique_ptr<MemorySink> sink;
    zipFile zip = nullptr;
    bool entry_open = false;

    ~Impl()
    {
        if (zip) {
            if (entry_open)
                zipCloseFileInZip(zip);
            zipClose(zip, nullptr);
        }
    }
};

ZipWriter::ZipWriter(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}
ZipWriter::~ZipWriter() = default;

FileResult<std::unique_ptr<ZipWriter>> ZipWriter::create(const std::filesystem::path& path)
{
    auto stream = open_zip_stream(path, O_RDWR | O_CREAT | O_TRUNC, "w+b");
    if (!stream)
        return stream.release_error();
    FILE* file = stream.value().file;
    zlib_filefunc64_def functions = stream.value().functions;
    auto impl = std::make_unique<Impl>();
    impl->zip = zipOpen2_64(file, APPEND_STATUS_CREATE, nullptr, &functions);
    if (!impl->zip) {
        std::fclose(file);
        return FileError("cannot start the ZIP archive");
    }
    return std::unique_ptr<ZipWriter>(new ZipWriter(std::move(impl)));
}

FileResult<std::unique_ptr<ZipWriter>> ZipWriter::create_memory(std::string& out)
{
    // The archive always starts from an empty `out`.
    out.clear();
    auto impl = std::make_unique<Impl>();
    impl->sink = std::make_unique<MemorySink>(MemorySink { &out, 0 });
    zlib_filefunc64_def functions {};
    functions.zopen64_file = sink_open;
    functions.zread_file = sink_read;
    functions.zwrite_file = sink_write;
    functions.ztell64_file = sink_tell;
    functions.zseek64_file = sink_seek;
    functions.zclose_file = sink_close;
    functions.zerror_file = sink_error;
    functions.opaque = impl->sink.get();
    impl->zip = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!impl->zip)
        return FileError("cannot start the ZIP archive");
    return std::unique_ptr<ZipWriter>(new ZipWriter(std::move(impl)));
}

FileResult<void> ZipWriter::begin_entry(std::string_view name, Method method, int level, uint64_t size_hint)
{
    std::string entry_name(name);
    // Every new entry carries kZipEpochDosDateTime, whatever its content.
    zip_fileinfo info = epoch_info(kZipEpochDosDateTime);
    errno = 0;
    // Stored entries pass method 0 and level 0, so `level` only matters for Deflate; ZIP64 is
    // requested only when size_hint reaches kZip64Threshold.
    int code = zipOpenNewFileInZip64(m_impl->zip, entry_name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
        method == Method::Deflate ? Z_DEFLATED : 0, method == Method::Deflate ? level : 0,
        size_hint >= kZip64Threshold ? 1 : 0);
    if (code != ZIP_OK)
        return write_error(code);
    m_impl->entry_open = true;
    return {};
}

FileResult<void> ZipWriter::write(const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // zipWriteInFileInZip takes an unsigned length, so large buffers go in pieces of at most 1
        // GiB; 3 GiB takes three calls.
        unsigned piece = static_cast<unsigned>(std::min<size_t>(size, 1u << 30));
        errno = 0;
        int code = zipWriteInFileInZip(m_impl->zip, bytes, piece);
        if (code != ZIP_OK)
            return write_error(code);
        bytes += piece;
        size -= piece;
    }
    return {};
}

FileResult<void> ZipWriter::end_entry()
{
    // The flag is cleared first, so a failing close is not repeated by the destructor.
    m_impl->entry_open = false;
    errno = 0;
    int code = zipCloseFileInZip(m_impl->zip);
    if (code != ZIP_OK)
        return write_error(code);
    return {};
}

FileResult<void> ZipWriter::copy_raw_entry(ZipReader& source, const ZipEntryInfo& info, std::string_view new_name)
{
    std::string entry_name(new_name);
    // Unlike begin_entry, the source entry's own date is kept.
    zip_fileinfo zip_info = epoch_info(info.dos_date_time);
    TRY(source.open_entry_raw());
    errno = 0;
    // raw is 1 and level 0 with the source's method, so minizip writes the bytes as given without
    // compressing them again; ZIP64 is chosen if either size reaches the threshold.
    int code = zipOpenNewFileInZip2_64(m_impl->zip, entry_name.c_str(), &zip_info, nullptr, 0, nullptr, 0, nullptr,
        info.method, 0, 1,
        info.uncompressed_size >= kZip64Threshold || info.compressed_size >= kZip64Threshold ? 1 : 0);
    if (code != ZIP_OK) {
        (void)source.close_entry();
        return write_error(code);
    }
    m_impl->entry_open = true;
    char buffer[8192];
    while (true) {
        auto got = source.read(buffer, sizeof buffer);
        if (got.is_error()) {
            (void)source.close_entry();
            return got.release_error();
        }
        if (got.value() == 0)
            break;
        if (auto written = write(buffer, got.value()); written.is_error()) {
            (void)source.close_entry();
            return written;
        }
    }
    TRY(source.close_entry());
    m_impl->entry_open = false;
    errno = 0;
    // Raw data gives minizip no way to compute the size and CRC, so the source entry's values are
    // written into the headers.
    code = zipCloseFileInZipRaw64(m_impl->zip, info.uncompressed_size, info.crc);
    if (code != ZIP_OK)
        return write_error(code);
    return {};
}

FileResult<void> ZipWriter::finish()
{
    errno = 0;
    int code = zipClose(m_impl->zip, nullptr);
    // The handle is cleared even when closing fails, so the destructor never closes it a second
    // time.
    m_impl->zip = nullptr;
    if (code != ZIP_OK)
        return write_error(code);
    return {};
}

} // namespace tn::archive
