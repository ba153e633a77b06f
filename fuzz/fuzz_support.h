#pragma once

// What the harnesses share: a private folder for the files a harness must
// write (notes are read from paths), with the application's folders pointed
// into it so that nothing outside is touched, and splitting one input into
// parts.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace tn::fuzzing {

inline const std::filesystem::path& work_folder()
{
    static const std::filesystem::path folder = [] {
        // Memory-backed when the machine has it: the merge writes (and
        // flushes) a note on every run.
        std::error_code error;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tn-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        std::filesystem::path path = pattern;
        static std::filesystem::path removed_at_exit;
        removed_at_exit = path;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removed_at_exit, ignored);
        });
        for (const char* name : { "APPDATA", "LOCALAPPDATA", "USERPROFILE", "HOME" }) {
            std::filesystem::create_directories(path / name);
            setenv(name, (path / name).c_str(), 1);
        }
        return path;
    }();
    return folder;
}

inline std::filesystem::path write_file(const std::string& name, std::string_view bytes)
{
    std::filesystem::path path = work_folder() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The input cut at each "\n#\n" into at most `count` parts (the last part
// keeps the rest); missing parts are empty.
inline std::vector<std::string_view> split_input(std::string_view input, size_t count)
{
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        size_t at = input.find("\n#\n");
        if (at == std::string_view::npos)
            break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + 3);
    }
    parts.push_back(input);
    parts.resize(count);
    return parts;
}

inline std::string_view as_text(const uint8_t* data, size_t size)
{
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

} // namespace tn::fuzzing
