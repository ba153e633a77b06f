#pragma once

// The stdio stream minizip works on, opened by us (close-on-exec, a larger
// buffer) and handed to minizip through its file functions.

#include "src/atomic/file_error.h"

#include <cstdio>
#include <filesystem>
#include <minizip/ioapi.h>

namespace tn::archive {

using atomic::FileError;
using atomic::FileResult;

struct ZipStream {
    FILE* file = nullptr;
    // minizip's stdio functions, except that "open" hands back `file`.
    zlib_filefunc64_def functions {};
};

// `flags` and `mode` as for open(2) and fdopen(3).
FileResult<ZipStream> open_zip_stream(const std::filesystem::path& path, int flags, const char* mode);

} // namespace tn::archive
