#pragma once

// The byte transforms of the embedded front end: Brotli for storage, and the
// SHA-256 hash sources that the content security policy lists per script.
// The build-time generator and the asset server both use these, so the two
// sides cannot disagree on a format.

#include "records/result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tn::config {

// Brotli at the given quality (0 to 11) with the largest standard window.
Result<std::string> brotli_compress(std::string_view bytes, int quality);

// Decompresses a stream whose decompressed size is known; any other size,
// or a damaged stream, is an error.
Result<std::string> brotli_decompress(std::string_view compressed, size_t expected_size);

std::string sha256(
    std::string_view bytes); // "'sha256-" + Base64(SHA-256(bytes)) + "'": a policy source allowing exactly
// this script.
std::string script_hash_source(std::string_view bytes);

} // namespace tn::config
