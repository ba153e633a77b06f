#pragma once

// The import command's work: one Markdown file in, one new note file in a
// folder out, named after the header's title or the file, never replacing
// a note that is there.

#include "records/app/answers.h"
#include "records/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tn::md_import {

// Nothing is written when the file cannot be read, is not UTF-8 or is
// refused by the parser.
Result<app::ImportResult> import_markdown(const std::filesystem::path& src, const std::filesystem::path& dest_dir);

// The header's title, trimmed, when not empty; else the file's stem without
// a final ".ai" (lecture.ai.md gives lecture); "Imported" without a file name.
std::string import_title(const std::optional<std::string>& header_title, const std::filesystem::path& src);

} // namespace tn::md_import
