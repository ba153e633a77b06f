#pragma once

// Marks: the HTML comments "<!--tn:KIND attributes-->" with which the
// Markdown export announces the note, its objects and their formatting.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::md_import {

struct MarkdownMark {
    // ASCII letters and digits after "<!--tn:", lower-cased.
    std::string kind;
    std::map<std::string, std::string> attributes;
    // Byte offsets of "<" of "<!--tn:" and just after "-->".
    size_t start = 0;
    size_t end = 0;
};

// Every mark, in text order. A comment without a kind is no mark; one
// without "-->" ends the scan.
std::vector<MarkdownMark> find_marks(std::string_view text);

// key=value pairs: quoted values (double quote or apostrophe) verbatim,
// unquoted ones up to the white space before the next "key="; junk is
// skipped a character at a time; a later key replaces an earlier one.
std::map<std::string, std::string> parse_mark_attributes(std::string_view text);

// The trimmed value of a mark that fills the whole (trimmed) line, as in
// "<!--tn:bullets decimal-->"; nothing for any other line.
std::optional<std::string> mark_line_value(std::string_view line, std::string_view name);

} // namespace tn::md_import
