#pragma once

// The pinned headless print browser: the build the program downloads into
// its cache when no browser was named. The digest is left empty until the
// real archive's SHA-256 is known here; an empty digest means no download
// (the program then prints with the Chromium found on PATH).

#include <cstdint>
#include <string_view>

namespace tn::config {

struct PinnedBrowserRecord {
    std::string_view version;
    std::string_view url; // of the archive
    std::string_view archive_folder; // the archive's top folder
    std::string_view executable; // inside that folder
    uint64_t size = 0; // of the archive, for the percentages
    std::string_view sha256; // 64 lower-case hexadecimal characters
};

inline constexpr PinnedBrowserRecord kPinnedBrowser {
    "158.0.8127.88",
    "https://storage.googleapis.com/chrome-for-testing-public/158.0.8127.88/linux64/chrome-headless-shell-linux64.zip",
    "chrome-headless-shell-linux64",
    "chrome-headless-shell",
    0,
    "",
};

} // namespace tn::config
