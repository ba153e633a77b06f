/*
 * Tests the parser for the merge-note command line and the driver process built from it. parse
 * prepends a program path and the word merge-note; parse_merge_note then returns Rejected, Help or
 * Merge, together with the text to print or the merge values. Rejections are checked against full
 * messages that end in a shared usage block. Help wins anywhere before "--", and the real driver
 * binary is run to check its exit statuses and streams.
 */
#include "gitsync/git_fixture.h"
#include "src/cli/merge_note_args.h"

#include <gtest/gtest.h>

using namespace tn;
using cli::ParsedCommandLine;
using Outcome = ParsedCommandLine::Outcome;

namespace {

// Every rejection text ends with this block. The program name in it is the file name of the given
// program path, here tessarine.
const std::string usage_tail
    = "\nUsage: tessarine merge-note <BASE> <OURS> <THEIRS> [PATH]\n\nFor more information, try '--help'.\n";

ParsedCommandLine parse(std::vector<std::string> words, std::string program = "/opt/x/tessarine")
{
    // The program path and the subcommand take the first two places, as in a real argv.
    words.insert(words.begin(), { program, "merge-note" });
    return cli::parse_merge_note(words);
}

struct RejectCase {
    std::vector<std::string> words;
    std::string first_lines; // everything before the usage block
};

class Rejections : public ::testing::TestWithParam<RejectCase> { };

TEST_P(Rejections, WriteTheErrorTipAndUsage)
{
    auto parsed = parse(GetParam().words);
    EXPECT_EQ(parsed.outcome, Outcome::Rejected);
    EXPECT_EQ(parsed.text, GetParam().first_lines + usage_tail);
}

// Missing arguments are listed in order. A dash word gets a "--" tip, while a fifth value gets no
// tip. -V and --version are not options here, and a near miss of --help gets a similar-argument
// tip. The word -note.note is read as a cluster, so its first letter, -n, is the argument
// reported.
INSTANTIATE_TEST_SUITE_P(Cli, Rejections,
    ::testing::Values(
        RejectCase { { "a", "b" }, "error: the following required arguments were not provided:\n  <THEIRS>\n" },
        RejectCase {
            {}, "error: the following required arguments were not provided:\n  <BASE>\n  <OURS>\n  <THEIRS>\n" },
        RejectCase { { "-x", "a", "b", "c" },
            "error: unexpected argument '-x' found\n\n  tip: to pass '-x' as a value, use '-- -x'\n" },
        RejectCase { { "a", "b", "c", "d", "e" }, "error: unexpected argument 'e' found\n" },
        RejectCase {
            { "-V" }, "error: unexpected argument '-V' found\n\n  tip: to pass '-V' as a value, use '-- -V'\n" },
        RejectCase { { "--version" },
            "error: unexpected argument '--version' found\n\n  tip: to pass '--version' as a value, use '-- "
            "--version'\n" },
        RejectCase {
            { "--hepl" }, "error: unexpected argument '--hepl' found\n\n  tip: a similar argument exists: '--help'\n" },
        RejectCase { { "--help=yes" }, "error: unexpected value 'yes' for '--help' found; no more were expected\n" },
        RejectCase { { "a", "b", "c", "-note.note" },
            "error: unexpected argument '-n' found\n\n  tip: to pass '-n' as a value, use '-- -n'\n" },
        RejectCase { { "-\xc3\xa9" },
            "error: unexpected argument '-\xc3\xa9' found\n\n  tip: to pass '-\xc3\xa9' as a value, use '-- "
            "-\xc3\xa9'\n" },
        RejectCase { { "a", "\xff", "c" }, "error: invalid UTF-8 was detected in one or more arguments\n" }));

TEST(Cli, HelpAnywhereBeforeTheEndOfOptions)
{
    std::string help = "Merge two versions of a note (the git merge driver for *.note; used by Sync github)\n\n"
                       "Usage: tessarine merge-note <BASE> <OURS> <THEIRS> [PATH]\n\n"
                       "Arguments:\n"
                       "  <BASE>    The common ancestor (git's %O)\n"
                       "  <OURS>    Our version; the result is written here (git's %A)\n"
                       "  <THEIRS>  Their version (git's %B)\n"
                       "  [PATH]    The note's path in the repository (git's %P, for messages)\n\n"
                       "Options:\n"
                       "  -h, --help  Print help\n";
    // -xh is rejected because x is read first in the cluster, while -hx gives help because h is
    // read first.
    for (auto words : std::vector<std::vector<std::string>> { { "--help" }, { "a", "-h" }, { "-xh" } }) {
        auto parsed = parse(words);
        if (words.front() == "-xh") {
            // The first letter that names no option rejects the cluster.
            EXPECT_EQ(parsed.outcome, Outcome::Rejected);
            continue;
        }
        EXPECT_EQ(parsed.outcome, Outcome::Help);
        EXPECT_EQ(parsed.text, help);
    }
    EXPECT_EQ(parse({ "-hx" }).outcome, Outcome::Help);
    // The usage names the program file as the caller wrote it.
    EXPECT_NE(parse({ "-h" }, "C:\\p\\tessarine.exe").text.find("Usage: tessarine.exe merge-note"), std::string::npos);
    // After "--", -h is a plain value, so the words are parsed as a merge rather than a request
    // for help.
    EXPECT_EQ(parse({ "--", "-h", "b", "c" }).outcome, Outcome::Merge);
}

TEST(Cli, ValuesPassUnchanged)
{
    // Values are kept exactly, including empty, padded and "-" words, and the fourth value becomes
    // the path.
    auto four = parse({ "", " b ", "-", "notes/a.note" });
    ASSERT_EQ(four.outcome, Outcome::Merge);
    EXPECT_EQ(four.merge.base, "");
    EXPECT_EQ(four.merge.ours, " b ");
    EXPECT_EQ(four.merge.theirs, "-");
    EXPECT_EQ(four.merge.path, "notes/a.note");

    // "--" lets a dash word be THEIRS. With only three values the path is absent.
    auto three = parse({ "a", "b", "--", "-c" });
    ASSERT_EQ(three.outcome, Outcome::Merge);
    EXPECT_EQ(three.merge.theirs, "-c");
    EXPECT_FALSE(three.merge.path.has_value());
}

TEST(Cli, JaroSimilarity)
{
    EXPECT_DOUBLE_EQ(cli::jaro_similarity("help", "help"), 1.0);
    // For martha and marhta the well-known Jaro score is about 0.944, and two strings with no
    // shared letters score 0.
    EXPECT_NEAR(cli::jaro_similarity("martha", "marhta"), 0.944, 0.001);
    EXPECT_DOUBLE_EQ(cli::jaro_similarity("abc", "xyz"), 0.0);
    EXPECT_LE(cli::jaro_similarity("version", "help"), 0.7);
}

// The real process: statuses and streams, as git sees them.
TEST(Cli, DriverProcessStatuses)
{
    tn::testing::TempFolder folder;
    // The lambda runs the test driver binary with merge-note as its first word and the temp folder
    // as its working directory, and returns the captured status and streams.
    auto run = [&](std::vector<std::string> words) {
        words.insert(words.begin(), "merge-note");
        return std::get<platform::CapturedRun>(
            platform::run_captured(TN_TEST_MERGE_DRIVER, words, folder.path().string(), {}));
    };
    // The test expects these statuses: a rejection exits with 2 and writes the usage naming
    // tn-test-merge-note to stderr, help exits with 0 on stdout, and unreadable input files exit
    // with 1 and name the file in stderr.
    auto missing = run({ "a", "b" });
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
        "error: the following required arguments were not provided:\n  <THEIRS>\n\n"
        "Usage: tn-test-merge-note merge-note <BASE> <OURS> <THEIRS> [PATH]\n\nFor more information, try '--help'.\n");
    auto help = run({ "--help" });
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tn-test-merge-note merge-note"), std::string::npos);
    auto unreadable = run({ "none", "none", "none", "n.note" });
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_NE(unreadable.err.find("none"), std::string::npos);
}

} // namespace
