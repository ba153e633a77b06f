#pragma once

// Reading media by key (a byte range, or the type and size a server needs),
// bringing a file into the cache without holding it in memory, and pruning
// the cache of media that no note saved in time.

#include "records/note/media_info.h"
#include "src/atomic/file_error.h"
#include "src/media/media_registry.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tn::media {

inline constexpr uint64_t kToEnd = std::numeric_limits<uint64_t>::max();

// Bytes start..min(end, length - 1), both inclusive; empty when start is at
// or past the end or end is before start. Fails with "media-missing: <key>"
// when the key is found nowhere, else with the file's or ZIP reader's error.
atomic::FileResult<std::string> read_media_range(std::string_view key, uint64_t start, uint64_t end);

// The key's MIME type and size, sniffed once and then kept by the registry;
// nothing when the medium cannot be found or examined.
std::optional<note::MediaInfo> serve_media(std::string_view key);

// Hashes the file through a fixed buffer and copies it into the cache (the
// copy keeps the source's last-write time). Fails with "read <path>" (with
// the system's cause), "not a file" or "file-too-large" before reading.
atomic::FileResult<StoredMediaFacts> import_media_file(const std::filesystem::path& path, uint64_t limit);

// Deletes cache files older than `days` whose keys are not kept. Never fails.
void prune_media_cache(uint64_t days, const std::set<std::string>& keep);

} // namespace tn::media
