/*
 * Writes a zip archive built in memory to disk, and provides helpers that produce the note JSON
 * text and the image objects placed inside it.
 */
#pragma once

// Builds small .note archives for tests, entry by entry.

#include "src/archive/zip_writer.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tn::testing {

struct FixtureEntry {
    std::string name;
    std::string data;
    // Chooses the Deflate method instead of Stored; entries are written at level 6 either way.
    bool deflate = false;
};

inline void write_zip(const std::filesystem::path& path, const std::vector<FixtureEntry>& entries)
{
    std::string bytes;
    // The archive is assembled in the string, and the return value of each writer step is
    // discarded.
    auto writer = archive::ZipWriter::create_memory(bytes).release_value();
    for (const FixtureEntry& entry : entries) {
        (void)writer->begin_entry(entry.name,
            entry.deflate ? archive::ZipWriter::Method::Deflate : archive::ZipWriter::Method::Stored, 6,
            entry.data.size());
        (void)writer->write(entry.data.data(), entry.data.size());
        (void)writer->end_entry();
    }
    (void)writer->finish();
    // The writer is released before the bytes are copied out, so it has finished with the string
    // first.
    writer.reset();
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string note_json_text(const std::string& objects = "")
{
    // The objects text is spliced into the canvas array unchanged, so callers pass comma-separated
    // object JSON such as image_json output.
    return R"({"format":"tessarine-note","version":1,"meta":{"created":"2025-01-31T09:05:07.250Z","modified":"2025-01-31T09:05:07.250Z","app_version":"1"},"canvas":{"objects":[)"
        + objects + "]}}";
}

inline std::string image_json(const std::string& key, const std::string& id = "i_1")
{
    // The media field carries the given key, and the position and size are fixed.
    return R"({"type":"image","id":")" + id + R"(","x":0,"y":0,"z":0,"media":")" + key + R"(","width":1,"height":1})";
}

} // namespace tn::testing
