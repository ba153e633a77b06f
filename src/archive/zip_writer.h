#pragma once

// Writing ZIP archives into a file: entries deflated at a level or stored,
// all dated 1980-01-01 00:00, and raw copies of another archive's entries.
// Stored entries keep their data contiguous with sizes in the local header.

#include "src/archive/zip_reader.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace tn::archive {

// MS-DOS date 0x0021 (1980-01-01), time 0 (00:00:00).
inline constexpr uint32_t kZipEpochDosDateTime = 0x00210000;

class ZipWriter {
public:
    // Creates (truncating) the file. Errors are the system's text.
    static FileResult<std::unique_ptr<ZipWriter>> create(const std::filesystem::path& path);
    // Builds the archive in `out`, which must outlive the writer.
    static FileResult<std::unique_ptr<ZipWriter>> create_memory(std::string& out);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    enum class Method { Stored, Deflate };
    // Starts a new entry; `size_hint` decides whether ZIP64 fields are needed.
    FileResult<void> begin_entry(std::string_view name, Method method, int level, uint64_t size_hint);
    FileResult<void> write(const void* data, size_t size);
    FileResult<void> end_entry();

    // Copies the reader's current entry raw (compressed bytes, CRC, sizes,
    // date and method unchanged) under a new name.
    FileResult<void> copy_raw_entry(ZipReader& source, const ZipEntryInfo& info, std::string_view new_name);

    // Writes the central directory and closes the file (not yet flushed to
    // the device: see atomic::flush_and_close on a descriptor).
    FileResult<void> finish();

private:
    struct Impl;
    explicit ZipWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Deflate level of note.json.
inline constexpr int kNoteJsonLevel = 6;

} // namespace tn::archive
