/*
 * Compares two files by size and then in 64 KiB blocks, and searches a file's own folder for
 * another regular file holding the same bytes.
 */
#include "src/atomic/same_content.h"

#include <array>
#include <fstream>

namespace tn::atomic {

namespace fs = std::filesystem;

bool same_content(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    auto size = fs::file_size(a, error);
    // Different sizes answer false without reading; a size error on either file also answers
    // false.
    if (error || fs::file_size(b, error) != size || error)
        return false;
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second)
        return false;
    std::array<char, 65536> left {};
    std::array<char, 65536> right {};
    while (first && second) {
        first.read(left.data(), left.size());
        second.read(right.data(), right.size());
        // At end of file gcount is the short remainder, which must be equal on both sides before
        // the bytes are compared.
        if (first.gcount() != second.gcount()
            || !std::equal(left.begin(), left.begin() + first.gcount(), right.begin()))
            return false;
    }
    // Equal only when both streams reached end of file with no read error.
    return !first.bad() && !second.bad() && first.eof() && second.eof();
}

std::optional<fs::path> same_content_beside(const fs::path& file, const fs::path& except)
{
    std::error_code error;
    fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // An error opening or stepping through the folder ends the search with nothing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& other = it->path();
        // Skips go by file name alone, so an `except` in another folder still skips the file of
        // that name here.
        if (other.filename() == file.filename() || (!except.empty() && other.filename() == except.filename()))
            continue;
        std::error_code kind_error;
        if (!it->is_regular_file(kind_error) || kind_error)
            continue;
        if (same_content(file, other))
            return other;
    }
    return std::nullopt;
}

} // namespace tn::atomic
