#pragma once

// The front end compiled into the program: every file of the built front-end
// folder, Brotli-compressed, keyed by its absolute path ("/index.html",
// "/assets/main-1a2b3c.js"), with the policy hash sources of its scripts.
//
// The tables are constants made at build time by tn-embed-frontend; every view
// here points into static storage, so an EmbeddedFrontend is cheap to copy and
// lives as long as the program.

#include <cstddef>
#include <span>
#include <string_view>

namespace tn::config {

struct EmbeddedAsset {
    std::string_view path; // absolute, "/"-separated
    std::string_view brotli; // the file's bytes, Brotli-compressed
    size_t size = 0; // the file's uncompressed size
};

// The inline-script hash sources of one HTML page.
struct PageScriptHashes {
    std::string_view page; // "/index.html"
    std::span<const std::string_view> hashes;
};

struct EmbeddedFrontend {
    std::span<const EmbeddedAsset> assets; // sorted by path, byte order
    // One "'sha256-...'" source per file whose path ends in ".js" or ".mjs".
    std::span<const std::string_view> script_hashes;
    std::span<const PageScriptHashes> inline_hashes;

    const EmbeddedAsset* find(std::string_view path) const;
    // The page's inline hashes; empty for a page without an entry.
    std::span<const std::string_view> inline_hashes_of(std::string_view page) const;
};

// The program's own front end. Defined by the generated source, which only
// the desktop executable (and tests that embed a fixture) link.
const EmbeddedFrontend& embedded_frontend();

} // namespace tn::config
