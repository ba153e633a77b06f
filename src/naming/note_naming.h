#pragma once

// Note names: a note's title is the stem of its file name (Lecture 3 is
// "Lecture 3.note"). These rules clean user text into stems every file
// system here (and Windows, where notes travel) accepts, find free names,
// recognise "Untitled" names, build date titles and order names. Nothing
// here writes to disk.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tn::naming {

// At most 120 bytes of UTF-8, never empty, no trailing "." or " ", none of
// NUL " * / : < > ? \ |, and never a reserved device name.
std::string clean_file_name(std::string_view title);

// The first free "<stem>.note", then "<stem> (2).note" .. "(9999)", then
// "<stem>-<uuid>.note" untested. A name is taken when anything exists there.
std::filesystem::path unique_file_name(const std::filesystem::path& folder, std::string_view title);
// "Untitled.note", then "Untitled 2.note" .. "Untitled 9999.note", then
// "Untitled <uuid>.note" untested.
std::filesystem::path untitled_name(const std::filesystem::path& folder);
// The name of a copy kept beside a file when two versions of it meet:
// "<stem> (<label>)<ext>", then "<stem> (<label> N)<ext>" for N = 2..999,
// the first that nothing in the folder holds (git sync's "my edits" copies,
// the save's "changed on disk" copies). Nothing when all are taken.
std::optional<std::filesystem::path> free_copy_name(const std::filesystem::path& file, std::string_view label);
// "Untitled", or "Untitled " and an unsigned 32-bit decimal (an optional
// single "+", leading zeros allowed).
bool is_untitled_name(std::string_view stem);

// Today's local date rendered with `format` (strftime), else "%Y-%m-%d";
// cleaned; then " " + suffix when the suffix is not empty.
std::string today_title(std::string_view suffix, const std::optional<std::string>& format);
// The same with the time given, for tests.
std::string today_title_at(
    std::string_view suffix, const std::optional<std::string>& format, const std::tm& local_time);

// Trimmed, lower-cased, one " - exercise(s)"/" - tutorial(s)" suffix (hyphen
// or en dash) removed: the base a notebook shares with its companions.
std::string companion_base_name(std::string_view name);
std::string companion_base_of_file(const std::filesystem::path& path);

// ASCII-case-insensitive byte order; the less-than of name sorts.
bool name_order(std::string_view a, std::string_view b);
// < > : " / \ | ? *
bool is_invalid_name_char(char32_t c);
// The first `count` Unicode scalar values.
std::string take_chars(std::string_view text, size_t count);
// At most `count` ASCII letters and digits, in order.
std::string take_ascii_alnum(std::string_view text, size_t count);

} // namespace tn::naming
