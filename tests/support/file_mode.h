#pragma once

// The permission bits of a file or folder, as a test compares them (0700).
// A link is looked at itself, not followed; a missing path fails the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace tn::testing {

inline unsigned file_mode(const std::filesystem::path& path)
{
    struct stat info { };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

} // namespace tn::testing
