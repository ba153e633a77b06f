#pragma once

// The `merge-note` command line: BASE OURS THEIRS [PATH] and the help option.
// Read by hand, word by word, so that the help and rejection texts are
// exactly ours. The reader answers what to do; cli_main does the printing
// and ends the process.

#include <optional>
#include <string>
#include <vector>

namespace tn::cli {

struct MergeNote {
    std::string base;
    std::string ours;
    std::string theirs;
    std::optional<std::string> path;
};

struct ParsedCommandLine {
    enum class Outcome { Merge, Help, Rejected };
    Outcome outcome = Outcome::Rejected;
    MergeNote merge; // for Merge
    std::string text; // the help (standard output) or the rejection (standard error)
};

// Reads the whole argument list: program path, "merge-note", then the words.
ParsedCommandLine parse_merge_note(const std::vector<std::string>& arguments);

// The help of `merge-note` for a program file name such as "tessarine".
std::string merge_note_help(const std::string& program_name);

// Jaro similarity of two texts, 0 to 1 (counts bytes; option names are ASCII).
double jaro_similarity(const std::string& a, const std::string& b);

} // namespace tn::cli
