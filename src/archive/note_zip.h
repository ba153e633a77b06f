#pragma once

// The one reader every .note read goes through (opening, listing, indexing,
// the media table, merging, exporting, saving). Notes arrive from other
// people, so nothing an archive claims is trusted: the entry count is checked
// before the central directory is walked, the directory is walked once and an
// archive naming one entry twice is refused as damaged (readers that took the
// first and readers that took the last would otherwise see different notes),
// and an entry is inflated only up to the caller's limit, stopping there
// instead of reading everything and checking afterwards.

#include "src/archive/zip_reader.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tn::archive {

struct NoteLimits {
    uint64_t entries = 4000;
    // Declared uncompressed sizes added up (only where a note is held whole).
    uint64_t total_bytes = 400'000'000;
    uint64_t note_json_bytes = 32'000'000;
    // One medium held in memory at once.
    uint64_t media_entry_bytes = 120'000'000;
};

class NoteZip {
public:
    // "read <path>" (caused by the system's error) or "not a valid .note ZIP"
    // (caused by the ZIP reader's), then what `index` refuses, wrapped in
    // "parse <path>".
    static FileResult<NoteZip> open(const std::filesystem::path& path, const NoteLimits& limits = {});
    // Walks an opened archive's directory: "note has too many entries",
    // "damaged note: two entries named <name>", or the ZIP reader's error.
    static FileResult<NoteZip> index(std::unique_ptr<ZipReader> reader, const NoteLimits& limits);

    // In archive order; names are unique.
    const std::vector<ZipEntryInfo>& entries() const { return m_entries; }
    // The entry's number, or nothing.
    std::optional<size_t> find(std::string_view name) const;

    // Makes the entry current in the underlying reader (raw copies, data offsets).
    FileResult<ZipReader*> select(size_t entry);
    // The whole entry, decompressed and checked. An entry declaring more than
    // `limit` bytes fails with `too_large` before anything is inflated, and
    // inflating stops with the same error once more than `limit` bytes came out.
    FileResult<std::string> read(size_t entry, uint64_t limit, const std::string& too_large);
    // Hands the decompressed bytes to `sink` piece by piece until it answers
    // false or the entry ends; the CRC is checked only when the entry was read
    // to its end.
    FileResult<void> stream(size_t entry, const std::function<bool(std::string_view)>& sink);

private:
    NoteZip(std::unique_ptr<ZipReader> reader, std::vector<ZipEntryInfo> entries, std::vector<ZipPosition> positions);

    std::unique_ptr<ZipReader> m_reader;
    std::vector<ZipEntryInfo> m_entries;
    std::vector<ZipPosition> m_positions;
    std::unordered_map<std::string_view, size_t> m_by_name;
};

// Opens a .note for reading: "read <path>" (caused by the system's error) or
// "not a valid .note ZIP" (caused by the ZIP reader's).
FileResult<std::unique_ptr<ZipReader>> open_note_reader(const std::filesystem::path& path);

} // namespace tn::archive
