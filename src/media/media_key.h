#pragma once

// Media keys: "media/" + the first 16 lower-case hex digits of the SHA-256 of
// the bytes + "." + an extension of 1 to 8 ASCII letters or digits. Equal
// content under an equal extension always has the same key.

#include <filesystem>
#include <string>
#include <string_view>

namespace tn::media {

// Leading dots dropped, ASCII letters and digits kept (at most 8),
// lower-cased; "bin" when nothing is left.
std::string normalize_media_ext(std::string_view extension);
// The extension is appended as given ("." added unless it starts with one).
std::string media_key_for_bytes(std::string_view bytes, std::string_view extension);
// The key from a finished digest's hex text (streamed hashing).
std::string media_key_for_hex(std::string_view hex, std::string_view extension);
bool is_media_key(std::string_view text);
// By the first 16 bytes of the medium, then by the (lower-case) extension.
std::string media_mime(std::string_view extension, std::string_view head);
// The media cache folder: cache_dir("media").
std::filesystem::path media_cache_folder();
// The key without every leading "media/", in the cache folder.
std::filesystem::path media_cache_path(std::string_view key);

} // namespace tn::media
