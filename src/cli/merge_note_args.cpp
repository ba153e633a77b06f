/*
 * Reads the merge-note argument list by hand into one of three outcomes: a merge with three or
 * four paths, the help text, or a rejection text. Words after the program path and subcommand are
 * scanned left to right. Until a "--" word, any word that starts with '-' and is longer than one
 * byte is an option, and it ends the scan at once with help or a rejection. Other words are
 * checked as UTF-8 and collected as values. The positionals table drives both the usage line and
 * the help listing, and its order is the order values are assigned in.
 */
#include "src/cli/merge_note_args.h"

#include "records/text/utf8.h"

#include <algorithm>
#include <array>

namespace tn::cli {

namespace {

struct Positional {
    const char* shown; // the value name in its brackets
    const char* help;
};

// The first three entries are required and the fourth is optional; a fifth value is rejected.
constexpr std::array<Positional, 4> positionals { {
    { "<BASE>", "The common ancestor (git's %O)" },
    { "<OURS>", "Our version; the result is written here (git's %A)" },
    { "<THEIRS>", "Their version (git's %B)" },
    { "[PATH]", "The note's path in the repository (git's %P, for messages)" },
} };

constexpr const char* about = "Merge two versions of a note (the git merge driver for *.note; used by Sync github)";

std::string program_file_name(const std::vector<std::string>& arguments)
{
    // An empty list still needs a name for the usage line, so the default is used.
    if (arguments.empty())
        return "tessarine";
    const std::string& path = arguments.front();
    // Both slash kinds separate folders, so "C:\bin\tessarine.exe" shows as "tessarine.exe".
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string usage_line(const std::string& program)
{
    std::string line = "Usage: " + program + " merge-note";
    for (const Positional& positional : positionals)
        line += std::string(" ") + positional.shown;
    return line;
}

// Every rejection has one layout: the error line, an indented tip after a blank line when one is
// given, then the usage line and the hint to try --help.
ParsedCommandLine rejected(const std::string& program, const std::string& message, const std::string& tip = {})
{
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Outcome::Rejected;
    parsed.text = "error: " + message + "\n";
    if (!tip.empty())
        parsed.text += "\n  tip: " + tip + "\n";
    parsed.text += "\n" + usage_line(program) + "\n\nFor more information, try '--help'.\n";
    return parsed;
}

ParsedCommandLine unexpected_option(const std::string& program, const std::string& named, bool long_option)
{
    // substr(2) drops the leading "--" before comparing. For "--hlep", the four letters all match
    // "help" with 2 half-transpositions, giving (1 + 1 + 0.75) / 3 ≈ 0.92, so '--help' is
    // suggested. A dissimilar name gets the tip to pass it after "--".
    std::string tip = long_option && jaro_similarity(named.substr(2), "help") > 0.7
        ? "a similar argument exists: '--help'"
        : "to pass '" + named + "' as a value, use '-- " + named + "'";
    return rejected(program, "unexpected argument '" + named + "' found", tip);
}

ParsedCommandLine help(const std::string& program)
{
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Outcome::Help;
    parsed.text = merge_note_help(program);
    return parsed;
}

} // namespace

std::string merge_note_help(const std::string& program_name)
{
    std::string text = std::string(about) + "\n\n" + usage_line(program_name) + "\n\nArguments:\n";
    // Help texts start two columns after the longest bracketed name.
    size_t column = 0;
    for (const Positional& positional : positionals)
        column = std::max(column, std::string(positional.shown).size());
    for (const Positional& positional : positionals) {
        std::string shown = positional.shown;
        // The longest name, "<THEIRS>", has 8 bytes, so column is 8 and "<BASE>" (6 bytes) gets 4
        // spaces before its help.
        text += "  " + shown + std::string(column + 2 - shown.size(), ' ') + positional.help + "\n";
    }
    text += "\nOptions:\n  -h, --help  Print help\n";
    return text;
}

double jaro_similarity(const std::string& a, const std::string& b)
{
    if (a.empty() && b.empty())
        return 1.0;
    if (a.empty() || b.empty())
        return 0.0;
    // The match window is half the longer length minus one, floored at 0; two 4-byte texts give a
    // window of 1.
    size_t window = std::max(a.size(), b.size()) / 2;
    window = window > 0 ? window - 1 : 0;
    std::vector<bool> a_matched(a.size()), b_matched(b.size());
    size_t matches = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        size_t from = i > window ? i - window : 0;
        size_t to = std::min(i + window + 1, b.size());
        // Each byte of a takes the first still unmatched equal byte of b within the window, so no
        // byte of b is matched twice.
        for (size_t j = from; j < to; ++j) {
            if (!b_matched[j] && a[i] == b[j]) {
                a_matched[i] = b_matched[j] = true;
                ++matches;
                break;
            }
        }
    }
    if (matches == 0)
        return 0.0;
    size_t transpositions = 0;
    size_t j = 0;
    // The matched bytes of both texts are paired in order. Each unequal pair is half a
    // transposition, hence the division by 2. j cannot pass the end because both texts have the
    // same number of matched bytes.
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a_matched[i])
            continue;
        while (!b_matched[j])
            ++j;
        if (a[i] != b[j])
            ++transpositions;
        ++j;
    }
    double m = static_cast<double>(matches);
    return (m / a.size() + m / b.size() + (m - transpositions / 2.0) / m) / 3.0;
}

ParsedCommandLine parse_merge_note(const std::vector<std::string>& arguments)
{
    std::string program = program_file_name(arguments);
    std::vector<std::string> values;
    bool options_ended = false;
    // The program path and the subcommand word come first.
    for (size_t index = std::min<size_t>(2, arguments.size()); index < arguments.size(); ++index) {
        const std::string& word = arguments[index];
        // Only the first "--" ends options; a later "--" is taken as a value.
        if (!options_ended && word == "--") {
            options_ended = true;
            continue;
        }
        // A lone "-" is a value, not an option.
        if (!options_ended && word.size() > 1 && word[0] == '-') {
            if (word == "-h" || word == "--help")
                return help(program);
            // A long option's name ends at '='. "--help" alone was handled above, so only
            // "--help=x" reaches the value rejection; any other long name is unexpected.
            if (word.compare(0, 2, "--") == 0) {
                size_t equals = word.find('=');
                std::string name = word.substr(0, equals);
                if (name == "--help")
                    return rejected(program,
                        "unexpected value '" + word.substr(equals + 1) + "' for '--help' found; no more were expected");
                return unexpected_option(program, name, true);
            }
            // A cluster of one-letter options: only "h" names one, so the
            // first letter decides. A letter may take several bytes.
            if (word[1] == 'h')
                return help(program);
            size_t length = 1;
            // A non-ASCII lead byte takes its whole UTF-8 sequence, and at least one byte even
            // when the lead is invalid.
            if (static_cast<unsigned char>(word[1]) >= 0x80) {
                const auto* bytes = reinterpret_cast<const unsigned char*>(word.data()) + 1;
                length = std::max<size_t>(1, text::utf8_sequence(bytes, word.size() - 1));
            }
            return unexpected_option(program, "-" + word.substr(1, length), false);
        }
        // Only values are checked for UTF-8; option words were rejected above.
        if (!text::is_valid_utf8(word))
            return rejected(program, "invalid UTF-8 was detected in one or more arguments");
        if (values.size() == positionals.size())
            return rejected(program, "unexpected argument '" + word + "' found");
        values.push_back(word);
    }
    // Each missing required name gets its own line; two values give just "<THEIRS>".
    if (values.size() < 3) {
        std::string message = "the following required arguments were not provided:";
        for (size_t missing = values.size(); missing < 3; ++missing)
            message += std::string("\n  ") + positionals[missing].shown;
        return rejected(program, message);
    }
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Outcome::Merge;
    parsed.merge = MergeNote { values[0], values[1], values[2], std::nullopt };
    if (values.size() == 4)
        parsed.merge.path = values[3];
    return parsed;
}

} // namespace tn::cli
