#include "src/gitsync/git_runner.h"
#include "src/gitsync/managed_files.h"
#include "src/gitsync/sync_status.h"

#include <gtest/gtest.h>

using namespace tn::gitsync;

namespace {

struct ClassCase {
    std::string out, err, code, detail;
};

class ErrorClass : public ::testing::TestWithParam<ClassCase> { };

TEST_P(ErrorClass, ClassifiesFailedFetchAndPush)
{
    const ClassCase& c = GetParam();
    GitError error = git_error_class(GitOutput { c.out, c.err, false });
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.detail, c.detail);
}

INSTANTIATE_TEST_SUITE_P(Git, ErrorClass,
    ::testing::Values(
        ClassCase { "", "fatal: unable to access 'https://h/r.git/': The requested URL returned error: 403", "auth",
            "fatal: unable to access 'https://h/r.git/': The requested URL returned error: 403" },
        ClassCase {
            "", "fatal: Could Not Resolve Host: example.com", "offline", "fatal: Could Not Resolve Host: example.com" },
        ClassCase { "", "connection refused\n401", "offline", "connection refused" },
        ClassCase { "", "remote: error: GH001: Large files detected.", "too-big",
            "remote: error: GH001: Large files detected." },
        ClassCase { "", "hint: pull first\n ! [rejected] main -> main (fetch first)", "rejected",
            "! [rejected] main -> main (fetch first)" },
        ClassCase { "", "fatal: Authentication failed for 'https://me:s3cret@h/r.git/'", "auth",
            "fatal: Authentication failed for 'https://h/r.git/'" },
        ClassCase { "", "something else", "other", "something else" }));

TEST(Git, FirstMessageLine)
{
    EXPECT_EQ(first_message_line("\n  hint: use --force\nerror: failed to push\nmore"), "error: failed to push");
    EXPECT_EQ(first_message_line("hint: a\n\n   \nhint: b\n"), "");
    EXPECT_EQ(first_message_line(std::string(500, 'x')), std::string(300, 'x'));
    std::string wide;
    for (int i = 0; i < 300; ++i)
        wide += "\xc3\xa9"; // é: 300 characters, 600 bytes
    EXPECT_EQ(first_message_line(wide + "\xc3\xa9"), wide);
    EXPECT_EQ(first_message_line("  Hint: kept \r\n"), "Hint: kept");
}

TEST(Git, OutputLinesAndCredentials)
{
    EXPECT_EQ(output_lines(" a \r\n\nb\r\n  \n"), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(without_credentials("https://me:s3cret@example.invalid/r.git"), "https://example.invalid/r.git");
    EXPECT_EQ(without_credentials("push to 'https://tok@h/x' failed; ssh://git@h2/y"),
        "push to 'https://h/x' failed; ssh://h2/y");
    EXPECT_EQ(without_credentials("git@github.com:me/r.git"), "git@github.com:me/r.git");
}

struct BlockCase {
    const char* name;
    std::string before;
    std::optional<std::string> after;
};

const std::string block = "# >>> Tessarine (managed)\n*.tmp\n*.pdf.part\n.notebook_data (*)\n.gitignore "
                          "(*)\n.gitattributes (*)\n# <<< Tessarine\n";

class ManagedBlock : public ::testing::TestWithParam<BlockCase> { };

TEST_P(ManagedBlock, WritesTheBlockOnce)
{
    EXPECT_EQ(update_managed_block(GetParam().before, ignore_body), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Git, ManagedBlock,
    ::testing::Values(BlockCase { "empty", "", block }, BlockCase { "unchanged", block, std::nullopt },
        BlockCase { "no_final_line_feed", "user", "user\n" + block },
        BlockCase {
            "older_body_in_place", "a\n# >>> Tessarine (managed)\nold\n# <<< Tessarine\nb\n", "a\n" + block + "b\n" },
        BlockCase {
            "text_after_end_marker_goes", "# >>> Tessarine (managed)\nold\n# <<< Tessarine tail\nz", block + "z" },
        BlockCase { "end_before_begin_appends", "# <<< Tessarine\n# >>> Tessarine (managed)\n",
            "# <<< Tessarine\n# >>> Tessarine (managed)\n" + block },
        BlockCase { "no_end_marker", "x\n# >>> Tessarine (managed)\n", "x\n# >>> Tessarine (managed)\n" + block }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Git, DriverCommandIsShellSafe)
{
    EXPECT_EQ(merge_driver_command("/opt/it's $HOME/`x`/tessarine"),
        "'/opt/it'\\''s $HOME/`x`/tessarine' merge-note -- %O %A %B %P");
}

TEST(Git, PathInFolder)
{
    EXPECT_TRUE(path_in_folder("/n/Notes/a.note", "/n/Notes/"));
    EXPECT_TRUE(path_in_folder("/n/Notes", "/n/Notes"));
    EXPECT_FALSE(path_in_folder("/n/Notes2/a.note", "/n/Notes"));
    EXPECT_FALSE(path_in_folder("/n/notes/a.note", "/n/Notes"));
    EXPECT_NE(path_key("/n/a.note"), path_key("/n/A.note"));
}

} // namespace
