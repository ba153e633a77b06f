/*
 * Runs the embedding generator as a child process in a fresh temporary folder. It checks the exit
 * status, the messages on standard error, the depfile, and the C++ source the tool writes. Each
 * test writes inputs with write, calls run, then inspects results with read. TearDown removes the
 * whole folder afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// The generator's refusals and its depfile, by running the built tool. Its
// successful output is exercised by the fixture front end the other tests use.

namespace fs = std::filesystem;

// The POSIX environment pointer is declared so posix_spawn can pass the test's own environment to
// the child.
extern char** environ;

namespace {

class ConfigEmbedTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place and creates the folder. That is why the
        // pattern is a writable std::string and its changed contents become m_dir.
        std::string pattern = (fs::temp_directory_path() / "tn-embed-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void write(const std::string& relative, const std::string& text)
    {
        fs::path file = m_dir / relative;
        // Creating missing parent folders lets names such as 'dist/sub dir/a$b.js' be written
        // directly.
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    std::string read(const std::string& relative)
    {
        std::ifstream in(m_dir / relative, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs the tool with `args`; its standard error lands in "stderr.txt".
    int run(std::vector<std::string> args)
    {
        // The tool path becomes argv[0]. args is a copy, and it is not resized after the loop, so
        // the data() pointers collected from it stay valid until the spawn.
        args.insert(args.begin(), TN_EMBED_FRONTEND_TOOL);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string errors = (m_dir / "stderr.txt").string();
        // In the child, descriptor 2 is reopened on stderr.txt and truncated, so each read sees
        // only the latest run's messages.
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        // posix_spawn returns an error number rather than setting errno. A failure to start is
        // reported as -1, the same value as a child ended by a signal.
        int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
};

} // namespace

TEST_F(ConfigEmbedTool, RefusesAFolderWithoutItsPage)
{
    write("dist/assets/a.js", "1");
    // Status 1 and no output file: a folder without index.html is refused before anything is
    // written.
    EXPECT_EQ(run({ "--dist", (m_dir / "dist").string(), "--out", (m_dir / "out.cpp").string() }), 1);
    EXPECT_NE(read("stderr.txt").find("no index.html in"), std::string::npos) << read("stderr.txt");
    EXPECT_FALSE(fs::exists(m_dir / "out.cpp"));

    EXPECT_EQ(run({ "--dist", (m_dir / "missing").string(), "--out", (m_dir / "out.cpp").string() }), 1);
    EXPECT_NE(read("stderr.txt").find("is not a folder"), std::string::npos) << read("stderr.txt");

    // Quality 12 is out of range, and leaving out --dist is also refused; both end with status 1.
    EXPECT_EQ(
        run({ "--dist", (m_dir / "dist").string(), "--out", (m_dir / "out.cpp").string(), "--quality", "12" }), 1);
    EXPECT_EQ(run({ "--out", (m_dir / "out.cpp").string() }), 1);
}

TEST_F(ConfigEmbedTool, DepfileNamesEveryFileAndFolder)
{
    write("dist/index.html", "<!doctype html>");
    write("dist/sub dir/a$b.js", "export {}");
    // A name ending in a backslash must survive both the depfile and a comment in the generated
    // source.
    write("dist/odd\\", "a name ending in a backslash");
    fs::path out = m_dir / "out.cpp";
    ASSERT_EQ(run({ "--dist", (m_dir / "dist").string(), "--out", out.string(), "--depfile", (m_dir / "out.d").string(),
                  "--quality", "1" }),
        0)
        << read("stderr.txt");

    std::string depfile = read("out.d");
    std::string dist = (m_dir / "dist").string();
    EXPECT_EQ(depfile.rfind(out.string() + ":", 0), 0u) << depfile;
    EXPECT_NE(depfile.find(dist + "/index.html"), std::string::npos) << depfile;
    // Depfile syntax escapes a space with a backslash and doubles '$'. The folder itself is listed
    // too, followed by a space separator.
    EXPECT_NE(depfile.find(dist + "/sub\\ dir "), std::string::npos) << depfile;
    EXPECT_NE(depfile.find(dist + "/sub\\ dir/a$$b.js"), std::string::npos) << depfile;

    std::string source = read("out.cpp");
    // Inside the generated string literal the name stays as it is, since neither a space nor '$'
    // needs escaping there.
    EXPECT_NE(source.find("\"/sub dir/a$b.js\""), std::string::npos);
    EXPECT_NE(source.find("const EmbeddedFrontend& embedded_frontend()"), std::string::npos);
    // Escaped in its comment too, where a bare trailing backslash would swallow the next line.
    EXPECT_NE(source.find("// \"/odd\\134\"\n"), std::string::npos) << source;
}

TEST_F(ConfigEmbedTool, RefusesControlCharactersInNames)
{
    write("dist/index.html", "<!doctype html>");
    write("dist/line\nbreak.js", "1");
    // A newline in a file name is refused outright, with status 1, rather than escaped.
    EXPECT_EQ(run({ "--dist", (m_dir / "dist").string(), "--out", (m_dir / "out.cpp").string() }), 1);
    EXPECT_NE(read("stderr.txt").find("file name with a control character"), std::string::npos) << read("stderr.txt");
}

TEST_F(ConfigEmbedTool, BlobBecomesAFunction)
{
    // Eleven bytes are given by explicit length so the NUL is kept. The literal is split before
    // '9' so the digit is not read as part of the \xff hex escape.
    write("data.bin",
        std::string("a\"b\\c?\0\x01\x7f\xff"
                    "9",
            11));
    ASSERT_EQ(run({ "--blob", (m_dir / "data.bin").string(), "--name", "tn::test::data_bytes", "--out",
                  (m_dir / "blob.cpp").string() }),
        0)
        << read("stderr.txt");
    std::string source = read("blob.cpp");
    // The qualified --name becomes a namespace block plus a function returning std::string_view.
    EXPECT_NE(source.find("namespace tn::test {"), std::string::npos) << source;
    EXPECT_NE(source.find("std::string_view data_bytes()"), std::string::npos) << source;
    // Every byte that a literal cannot carry as itself is a three-digit octal escape.
    EXPECT_NE(source.find("\"a\\042b\\134c\\077\\000\\001\\177\\3779\""), std::string::npos) << source;

    // A name with a space is not a valid identifier and is refused.
    EXPECT_EQ(
        run({ "--blob", (m_dir / "data.bin").string(), "--name", "bad name", "--out", (m_dir / "x.cpp").string() }), 1);
}
