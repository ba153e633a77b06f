/*
 * Opens the file minizip will read or write and hands it over as a buffered FILE* together with
 * minizip's stdio functions.
 */
#include "src/archive/zip_stream.h"

#include "records/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tn::archive {

namespace {

voidpf ZCALLBACK handed_open(voidpf, const void* file, int)
{
    return const_cast<void*>(file);
}

} // namespace

FileResult<ZipStream> open_zip_stream(const std::filesystem::path& path, int flags, const char* mode)
{
    UniqueFd descriptor(::open(path.c_str(), flags | O_CLOEXEC, 0666));
    if (!descriptor)
        return FileError::os(errno);
    FILE* file = ::fdopen(descriptor.get(), mode);
    if (!file)
        return FileError::os(errno);
    // Released only after fdopen succeeds, so on failure UniqueFd still closes it; from here the
    // FILE* owns the descriptor.
    descriptor.release();
    std::setvbuf(file, nullptr, _IOFBF, 8192);
    ZipStream stream;
    stream.file = file;
    fill_fopen64_filefunc(&stream.functions);
    stream.functions.zopen64_file = handed_open;
    return stream;
}

} // namespace tn::archive
