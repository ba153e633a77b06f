#include "src/cli/cli_main.h"

#include "src/cli/merge_note.h"
#include "src/cli/merge_note_args.h"

#include <cstdio>
#include <unistd.h>

namespace tn::cli {

Result<void> cli_main(const std::vector<std::string>& arguments)
{
    ParsedCommandLine parsed = parse_merge_note(arguments);
    if (parsed.outcome != ParsedCommandLine::Outcome::Merge) {
        bool help = parsed.outcome == ParsedCommandLine::Outcome::Help;
        std::FILE* stream = help ? stdout : stderr;
        std::fwrite(parsed.text.data(), 1, parsed.text.size(), stream);
        std::fflush(stream);
        // Nothing of the merge may start after the help or a rejection.
        _exit(help ? 0 : 2);
    }
    const MergeNote& merge = parsed.merge;
    auto merged = merge_note(merge.base, merge.ours, merge.theirs, merge.path);
    if (!merged) {
        // git shows the driver's standard error; one line per failed merge.
        std::string line = merged.error().text();
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        line += "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    return merged;
}

} // namespace tn::cli
