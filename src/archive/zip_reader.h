#pragma once

// Reading ZIP archives: from a file (shared with other readers, writers and
// deleters, buffered) or from bytes in memory. Entries are visited in the
// archive's order; an entry is opened decompressing (the CRC and sizes are
// checked at its end) or raw (its stored bytes as they lie in the file).

#include "src/atomic/file_error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tn::archive {

using atomic::FileError;
using atomic::FileResult;

// Where an entry's central-directory record lies, to come back to it without
// walking the directory again.
struct ZipPosition {
    uint64_t directory_offset = 0;
    uint64_t entry_number = 0;
};

struct ZipEntryInfo {
    // Stored name read as UTF-8 when valid, else as code page 437.
    std::string name;
    uint16_t method = 0; // 0 stored, 8 deflate
    uint32_t crc = 0;
    uint64_t compressed_size = 0;
    uint64_t uncompressed_size = 0;
    uint32_t dos_date_time = 0;
    // The host's file attributes; an archive made on Unix keeps the mode in the high 16 bits.
    uint32_t external_attributes = 0;
    uint16_t made_by = 0;
    bool stored() const { return method == 0 && compressed_size == uncompressed_size; }
};

class ZipReader {
public:
    // Errors are the reader's own texts ("invalid Zip archive", ...); callers
    // wrap them ("not a valid .note ZIP").
    static FileResult<std::unique_ptr<ZipReader>> open_file(const std::filesystem::path& path);
    // The bytes must outlive the reader.
    static FileResult<std::unique_ptr<ZipReader>> open_memory(std::string_view bytes);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    uint64_t entry_count() const;

    // Walks entries in archive order: go_first, then go_next until false.
    FileResult<bool> go_first();
    FileResult<bool> go_next();
    // Finds an entry by its decoded name; false when there is none.
    FileResult<bool> go_to(std::string_view name);
    // The current entry's central-directory facts.
    FileResult<ZipEntryInfo> current();
    FileResult<ZipPosition> position();
    FileResult<void> go_to_position(const ZipPosition& position);

    // Opens the current entry for reading decompressed data.
    FileResult<void> open_entry();
    // Opens it raw: compressed bytes as stored, nothing checked.
    FileResult<void> open_entry_raw();
    // Absolute position of the open entry's first data byte.
    uint64_t open_entry_data_offset();
    // Reads up to `size` bytes; 0 at the end.
    FileResult<size_t> read(void* buffer, size_t size);
    // Closes the open entry; a decompressed read that ended checks the CRC.
    FileResult<void> close_entry();

    // The whole current entry, decompressed and checked.
    FileResult<std::string> read_entry();

private:
    struct Impl;
    explicit ZipReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The text of a minizip status code.
std::string zip_error_text(int code);
// Entry names as the archive stores them: UTF-8 when valid, else code page 437.
std::string decode_entry_name(std::string_view raw);

} // namespace tn::archive
