/*
 * Tests register_file_association against AssociationFiles rooted in a temporary folder and a
 * FakeProcesses recorder. Registration writes the default-application list, a MIME package, two
 * icon copies and a desktop entry, in that order, then runs the two cache tools when they are
 * installed. A program path that is an error or holds a quote, a control character or bytes
 * rejected as text is refused before any folder is made. A blocked step returns its own text and
 * stops the later steps. Other tests pin the quoting in exec_argument and the list merge in
 * with_default_application, and one runs the real tools when present.
 */
#include "src/platform/process.h"
#include "src/shell_open/desktop_files.h"
#include "src/shell_open/file_association.h"

#include "support/fake_processes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tn::shell_open {
namespace {

using testing::FakeProcesses;
using testing::TempFolder;

// Binary mode keeps bytes such as the icon's unchanged; the whole file comes back as one string.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Icon bytes the tests expect to find, byte for byte, in both icon copies.
constexpr std::string_view kIcon = "\x89PNG fake icon";

class ShellOpenAssociation : public ::testing::Test {
protected:
    TempFolder folder; // first: the members below are made inside it
    // under maps the data and config homes to fixed file paths; tests check both these fields and
    // literal paths built from folder, so the two must agree.
    AssociationFiles files = AssociationFiles::under(folder / "data", folder / "config");
    // A path with a space and non-ASCII letters, held in a Result so tests can also pass an Error
    // as the program.
    Result<std::filesystem::path> program = std::filesystem::path("/opt/Tessarine Ünïcode/tessarine");
    FakeProcesses processes;
};

TEST_F(ShellOpenAssociation, WritesTheFourFilesThenRefreshesTheCaches)
{
    processes.installed = { "update-mime-database", "update-desktop-database" };
    auto result = register_file_association(program, files, kIcon, processes);
    ASSERT_TRUE(result.is_ok()) << result.error().text();

    EXPECT_EQ(read_file(folder / "config" / "mimeapps.list"),
        "[Default Applications]\napplication/x-tessarine-note=tessarine.desktop\n");
    std::string package = read_file(folder / "data" / "mime" / "packages" / "tessarine.xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-tessarine-note\">"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.note\"/>"), std::string::npos);
    EXPECT_NE(package.find("<comment>Tessarine Note</comment>"), std::string::npos);
    EXPECT_EQ(read_file(files.type_icon), kIcon);
    EXPECT_EQ(read_file(files.app_icon), kIcon);

    std::string entry = read_file(folder / "data" / "applications" / "tessarine.desktop");
    // The path is quoted and followed by %f; spaces and non-ASCII letters need no escaping inside
    // the quotes.
    EXPECT_NE(entry.find("\nExec=\"/opt/Tessarine Ünïcode/tessarine\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-tessarine-note;\n"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=" + files.app_icon.string() + "\n"), std::string::npos);

    ASSERT_EQ(processes.calls.size(), 2u);
    EXPECT_EQ(processes.calls[0].program, "update-mime-database");
    EXPECT_EQ(processes.calls[0].arguments, std::vector<std::string> { (folder / "data" / "mime").string() });
    EXPECT_EQ(processes.calls[1].program, "update-desktop-database");
    EXPECT_EQ(processes.calls[1].arguments, std::vector<std::string> { (folder / "data" / "applications").string() });
    EXPECT_TRUE(processes.calls[0].waited);
}

TEST_F(ShellOpenAssociation, MissingToolsAreSkippedAndARepeatLeavesTheSameFiles)
{
    ASSERT_TRUE(register_file_association(program, files, kIcon, processes).is_ok());
    // With no tools marked installed, registration still succeeds and runs nothing.
    EXPECT_TRUE(processes.calls.empty());
    std::string entry = read_file(files.desktop_entry);
    std::string list = read_file(files.mimeapps_list);
    // A second registration must leave identical bytes, so the list must not gain a duplicate
    // line.
    ASSERT_TRUE(register_file_association(program, files, kIcon, processes).is_ok());
    EXPECT_EQ(read_file(files.desktop_entry), entry);
    EXPECT_EQ(read_file(files.mimeapps_list), list);
}

TEST_F(ShellOpenAssociation, UnsafeProgramPathsWriteNothing)
{
    struct Case {
        Result<std::filesystem::path> program;
        std::string_view text;
    };
    // One case per refusal: an Error program, a quote, a newline that would start a new key line,
    // and bytes the code rejects as text.
    const Case cases[] = {
        { Error("gone"), kProgramNotFound },
        { std::filesystem::path("/opt/a\"b/tessarine"), kPathHasQuote },
        { std::filesystem::path("/opt/a\nExec=evil/tessarine"), kPathHasControl },
        { std::filesystem::path("/opt/\xff\xfe/tessarine"), kPathNotText },
    };
    for (const Case& c : cases) {
        auto result = register_file_association(c.program, files, kIcon, processes);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().text(), c.text);
    }
    // All cases share one fixture folder, so these checks cover every case: no refusal creates
    // either home.
    EXPECT_FALSE(std::filesystem::exists(folder / "config"));
    EXPECT_FALSE(std::filesystem::exists(folder / "data"));
}

TEST_F(ShellOpenAssociation, AFailedStepKeepsEarlierWritesAndStopsTheRest)
{
    // A file where the MIME package folder should be: the second write fails.
    std::filesystem::create_directories(folder / "data");
    // A plain file named mime makes the mime folder impossible to create, so the MIME package step
    // fails.
    std::ofstream(folder / "data" / "mime") << "in the way";
    processes.installed = { "update-mime-database", "update-desktop-database" };

    auto result = register_file_association(program, files, kIcon, processes);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().text(), "Could not create the Tessarine note type");
    // The list written before the failing step stays; the icons and desktop entry after it are
    // absent and no tool runs.
    EXPECT_NE(read_file(files.mimeapps_list).find("application/x-tessarine-note=tessarine.desktop"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(files.type_icon));
    EXPECT_FALSE(std::filesystem::exists(files.desktop_entry));
    EXPECT_TRUE(processes.calls.empty());
}

TEST_F(ShellOpenAssociation, EachStepHasItsOwnText)
{
    struct Case {
        std::filesystem::path blocker; // a file where a folder must go
        std::string_view text;
    };
    // Cases follow step order; each blocker breaks only the folder of its own step, so the error
    // text names that step.
    const Case cases[] = {
        { "config", kMapFailed },
        { "data/mime", kTypeFailed },
        { "data/icons", kIconFailed },
        { "data/applications", kCommandFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocker.string());
        TempFolder root;
        AssociationFiles places = AssociationFiles::under(root / "data", root / "config");
        // Only the blocker's parent is made, so for example data exists while data/mime is a plain
        // file.
        std::filesystem::create_directories((root.path() / c.blocker).parent_path());
        std::ofstream(root.path() / c.blocker) << "x";
        auto result = register_file_association(program, places, kIcon, processes);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error().text(), c.text);
    }
}

TEST(ShellOpenDesktopFiles, ExecArgumentsAreQuotedAndEscapedTwice)
{
    struct Case {
        std::string_view argument;
        std::string_view written;
    };
    const Case cases[] = {
        { "/usr/bin/tessarine", "\"/usr/bin/tessarine\"" },
        { "/opt/My Apps/tessarine", "\"/opt/My Apps/tessarine\"" },
        // Inside quotes "$" and "`" and "\" are escaped, then every "\" is
        // doubled again by the key file's own escaping, and "%" is doubled.
        { "/opt/$x`y/t", "\"/opt/\\\\$x\\\\`y/t\"" },
        { "/opt/a\\b/t", "\"/opt/a\\\\\\\\b/t\"" },
        { "/opt/100%/t", "\"/opt/100%%/t\"" },
    };
    // Example: a path with one backslash gets two once quoted, then four once the key file's
    // escaping doubles each, as the fourth case expects.
    for (const Case& c : cases)
        EXPECT_EQ(exec_argument(c.argument), c.written) << c.argument;
}

TEST(ShellOpenDesktopFiles, DefaultApplicationKeepsEverythingElse)
{
    struct Case {
        std::string_view before;
        std::string_view after;
    };
    // Cases: an empty list gains the section; another section is kept and the new one follows a
    // blank line; an existing key is replaced in place while the same key under another section
    // stays; a new key goes at the end of its section, before the next one; a key that only starts
    // with t/x does not match, and a missing final newline is added before appending.
    const Case cases[] = {
        { "", "[Default Applications]\nt/x=a.desktop\n" },
        { "[Added Associations]\nimage/png=gimp.desktop;\n",
            "[Added Associations]\nimage/png=gimp.desktop;\n\n[Default Applications]\nt/x=a.desktop\n" },
        { "[Default Applications]\ntext/plain=vim.desktop\nt/x=old.desktop\n\n[Added "
          "Associations]\nt/x=old.desktop;\n",
            "[Default Applications]\ntext/plain=vim.desktop\nt/x=a.desktop\n\n[Added "
            "Associations]\nt/x=old.desktop;\n" },
        { "[Default Applications]\ntext/plain=vim.desktop\n\n[Other]\nk=v\n",
            "[Default Applications]\ntext/plain=vim.desktop\nt/x=a.desktop\n\n[Other]\nk=v\n" },
        { "# comment\n[Default Applications]\nt/x.more=b.desktop",
            "# comment\n[Default Applications]\nt/x.more=b.desktop\nt/x=a.desktop\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(with_default_application(c.before, "t/x", "a.desktop"), c.after) << c.before;
}

TEST_F(ShellOpenAssociation, AListThatIsALinkIsEditedWhereItPoints)
{
    std::filesystem::create_directories(folder / "dotfiles");
    std::filesystem::create_directories(folder / "config");
    std::ofstream(folder / "dotfiles" / "mimeapps.list") << "[Default Applications]\ntext/plain=vim.desktop\n";
    // The list is a symlink into another folder; registration must write through it and keep the
    // link rather than replacing it with a regular file.
    std::filesystem::create_symlink(folder / "dotfiles" / "mimeapps.list", files.mimeapps_list);
    ASSERT_TRUE(register_file_association(program, files, kIcon, processes).is_ok());
    EXPECT_TRUE(std::filesystem::is_symlink(files.mimeapps_list));
    EXPECT_EQ(read_file(folder / "dotfiles" / "mimeapps.list"),
        "[Default Applications]\ntext/plain=vim.desktop\napplication/x-tessarine-note=tessarine.desktop\n");
}

// With the real tools: the MIME database learns the pattern, and the
// desktop's own lookup names Tessarine's entry.
TEST_F(ShellOpenAssociation, TheDesktopFindsTessarineForNotes)
{
    // Uses the real process runner, so the test is skipped unless the MIME tool is installed.
    auto& real = *platform::posix_processes();
    if (!real.can_run("update-mime-database"))
        GTEST_SKIP() << "update-mime-database is not installed";
    testing::ScopedEnv data("XDG_DATA_HOME", (folder / "data").string());
    testing::ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").string());
    testing::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "");
    ASSERT_TRUE(
        register_file_association(program, AssociationFiles::under(data_home(), config_home()), kIcon, real).is_ok());

    // update-mime-database builds globs2 from the package, so finding the pattern there shows the
    // package was accepted.
    std::string globs = read_file(folder / "data" / "mime" / "globs2");
    EXPECT_NE(globs.find("application/x-tessarine-note:*.note"), std::string::npos) << globs;

    if (!real.can_run("xdg-mime"))
        GTEST_SKIP() << "xdg-mime is not installed; the list itself was checked above";
    auto answer = folder / "answer";
    // xdg-mime runs through sh so its output goes to a file; the file path is passed as $1 instead
    // of being pasted into the script, and the run is limited to 20 seconds.
    ASSERT_TRUE(
        real.run("sh", { "-c", "xdg-mime query default application/x-tessarine-note > \"$1\"", "sh", answer.string() },
                std::chrono::seconds(20))
            .is_ok());
    EXPECT_EQ(read_file(answer), "tessarine.desktop\n");
}

} // namespace
} // namespace tn::shell_open
