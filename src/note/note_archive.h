#pragma once

// The .note file: a ZIP archive with "note.json" (deflated, first) and one
// stored entry per media key, named by the key, in ascending order, all dated
// 1980-01-01 00:00. Readers accept more: any order, any compression, media
// entries under older names (which get content keys when registered).

#include "records/note/document.h"
#include "src/archive/note_zip.h"
#include "src/atomic/file_error.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace tn::note {

using atomic::FileError;
using atomic::FileResult;

// A note read whole: its document and every accepted media entry's bytes by
// full entry name.
struct NoteBundle {
    NoteDocument document;
    std::map<std::string, std::string> media;
};

// What every reader of a note keeps within (src/archive/note_zip.h).
using archive::NoteLimits;

// "invalid note.json" (caused by the reader's error) or "unknown format X".
FileResult<NoteDocument> parse_note_json(std::string_view bytes);
// Only the central directory and note.json are read; the entry count and
// note.json's size are held to the limits ("parse <path>: note.json is too
// large"), and an archive naming an entry twice is refused as damaged.
FileResult<NoteDocument> read_note_json(const std::filesystem::path& path, const NoteLimits& limits = {});
// The document and all media, within the limits; every failure after the
// file was read is wrapped in "parse <path>". A zero-byte file becomes a new
// note, written back to the file.
FileResult<NoteBundle> read_note_bounded(const std::filesystem::path& path, const NoteLimits& limits = {});
// Refuses a version above 1; sets modified, app_version and format; drops
// media the document does not reference (from the caller's bundle too);
// writes through the atomic writer with a backup.
FileResult<void> write_note_file(const std::filesystem::path& path, NoteBundle& bundle);
// The archive bytes write_note_file would write (no checks, no changes).
FileResult<std::string> build_note_archive(
    const std::string& note_json, const std::map<std::string, std::string>& media);

// "note.json is too large" or "note has too many entries" for a note that
// the readers would refuse.
FileResult<void> check_writable(uint64_t note_json_bytes, uint64_t media_count);

// Media keys of the top-level image, pdf and file objects, and the string
// "media" of top-level objects kept raw.
std::set<std::string> referenced_media_keys(const NoteDocument& document);
// Prefix, "_", the first 8 hex digits of a new random UUID v4.
std::string new_object_id(char prefix);

// "this note was written by a newer Tessarine (version N); it opens read-only"
std::string newer_version_text(uint32_t version);

} // namespace tn::note
