// tn-detect-walk-bench [ENTRIES]: generates a folder tree of ENTRIES
// entries (300,000 by default) in a private temporary folder, runs the
// notebook detection walk over it and prints the entries walked per second.

#include "src/home/detection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const uint64_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 300000;
    std::string pattern = (fs::temp_directory_path() / "tn-walk-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;

    // 50 entries per folder: 49 files (every 10th a note) and one more folder
    // level every 50 folders, so the walk meets both wide and deep parts.
    uint64_t made = 0;
    for (uint64_t folder = 0; made < total; ++folder) {
        fs::path dir = root / ("d" + std::to_string(folder / 50)) / ("f" + std::to_string(folder));
        fs::create_directories(dir);
        made += folder % 50 == 0 ? 2 : 1;
        for (int file = 0; file < 49 && made < total; ++file, ++made)
            std::ofstream(dir / (std::to_string(file) + (file % 10 == 0 ? ".note" : ".txt")));
    }

    tn::home::DetectLimits limits { total + 1, 1000000, std::nullopt };
    uint64_t walked = 0;
    auto start = std::chrono::steady_clock::now();
    auto found = tn::home::detect_notebooks(
        { root.string() }, {}, {}, limits, [&](const tn::app::DetectProgress& progress) { walked = progress.walked; });
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("walked %llu entries (last report at %llu), found %zu, in %.3f s: %.0f entries/s\n",
        static_cast<unsigned long long>(made), static_cast<unsigned long long>(walked), found.size(), seconds,
        static_cast<double>(made) / seconds);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
