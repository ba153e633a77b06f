#pragma once

// PDF copies of the notes of a synchronised folder, kept in its "_PDF"
// folder with an index of the note state each copy was made from.

#include "records/result.h"

#include <filesystem>
#include <map>
#include <string>

namespace tn::pdf_copies {

// Note path relative to the root ("sub/Week 1.note") → the SHA-256 of the
// note's bytes in lower-case hex, with "+slides" for a slides copy.
using PdfCopyIndex = std::map<std::string, std::string>;

inline constexpr const char* kIndexName = ".tessarine-pdf.json";

// Brings the copy of `note` under `root` up to date: printed when the note
// changed, the kind of copy changed or the copy is missing; removed with its
// entry when the note is gone; nothing for a note outside the root. Calls
// are serialised, so overlapping calls keep each other's index entries.
Result<void> update_pdf_copy(const std::filesystem::path& root, const std::filesystem::path& note, bool slides);

// Pretty-printed, keys in byte order, no final line break; written whole
// (a failure is ignored: the next successful copy writes it again).
void write_pdf_copy_index(const std::filesystem::path& root, const PdfCopyIndex& index);

// Makes these copies the ones git sync keeps (unless a test installed its
// own first). Idempotent.
void install_for_git_sync();

// The index as stored; empty when missing, unreadable or not an object of texts.
PdfCopyIndex read_pdf_copy_index(const std::filesystem::path& root);

} // namespace tn::pdf_copies
