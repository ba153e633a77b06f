#pragma once

// Pieces of crafted notes shared by the hostile-note tests and their
// benchmark: a minimal note.json around given objects, incompressible
// media, and reading a file back whole.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace tn::testing {

constexpr uint64_t kMiB = 1 << 20;

inline std::string note_json_with(const std::string& objects)
{
    return R"({"format":"tessarine-note","version":1,"meta":{"created":"2025-01-31T09:05:07.250Z",)"
           R"("modified":"2025-01-31T09:05:07.250Z","app_version":"1.3.28"},"canvas":{"objects":[)"
        + objects + "]}}";
}

// `size` bytes that deflate cannot shrink, the same for the same seed.
inline std::string random_bytes(size_t size, uint64_t seed)
{
    std::string bytes(size, '\0');
    std::mt19937_64 random(seed);
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        uint64_t word = random();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    return bytes;
}

inline std::string read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace tn::testing
