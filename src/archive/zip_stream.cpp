#include "src/archive/zip_stream.h"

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
    int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return FileError::os(errno);
    FILE* file = ::fdopen(descriptor, mode);
    if (!file) {
        int error = errno;
        ::close(descriptor);
        return FileError::os(error);
    }
    std::setvbuf(file, nullptr, _IOFBF, 8192);
    ZipStream stream;
    stream.file = file;
    fill_fopen64_filefunc(&stream.functions);
    stream.functions.zopen64_file = handed_open;
    return stream;
}

} // namespace tn::archive
