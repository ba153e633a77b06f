// PDF copies of synchronised notes with the browser road turned off: paths,
// the index, when a copy is printed again, and what a plain copy shows.

#include "src/pdf_copies/pdf_copies.h"
#include "src/platform/process.h"
#include "support/temp_folder.h"
#include "support/week_note.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace tn::pdf_copies {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the index text is compared byte for byte, newlines included.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Returns only the program's standard output and ignores its exit status. If the program can't
// start, it returns a "could not start" text instead, so a later comparison fails with a readable
// message rather than on an empty string.
std::string tool_output(const std::string& program, const std::vector<std::string>& arguments)
{
    auto run = platform::run_captured(program, arguments, "/", {});
    auto* done = std::get_if<platform::CapturedRun>(&run);
    return done ? done->out : std::string("could not start ") + program;
}

// The first 64 characters of sha256sum's output are the hex digest. The index is expected to hold
// the same digest for each note.
std::string sha256_of(const fs::path& path)
{
    return tool_output("sha256sum", { path.string() }).substr(0, 64);
}

class PdfCopies : public ::testing::Test {
protected:
    void SetUp() override { tn::testing::write_week_note(m_note); }
    void age(const fs::path& path)
    {
        // Moves the time back 48 hours, while aged() checks for 24, which leaves a wide margin. A
        // copy that is printed again gets a current time, so aged() turning false means the file
        // was rewritten.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(48));
    }
    bool aged(const fs::path& path)
    {
        return fs::last_write_time(path) < fs::file_time_type::clock::now() - std::chrono::hours(24);
    }
    fs::path index_path() const { return m_root / "_PDF" / kIndexName; }
    bool cache_empty() const
    {
        // The cache sits under the LOCALAPPDATA folder that m_local points into the temp folder.
        // An empty or missing cache means no temporary file was left behind.
        fs::path folder = m_folder / "la" / "Tessarine" / "cache" / "pdfcopy";
        return !fs::exists(folder) || fs::is_empty(folder);
    }

    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
    tn::testing::ScopedEnv m_app { "APPDATA", (m_folder / "ad").string() };
    tn::testing::ScopedEnv m_render { "TESSARINE_RENDER", "0" };
    fs::path m_root = m_folder / "root";
    fs::path m_note = m_root / "sub" / "Week 1.note";
    fs::path m_copy = m_root / "_PDF" / "sub" / "Week 1.pdf";
};

TEST_F(PdfCopies, ACopyFollowsTheNoteItsKindAndItsFile)
{
    // The steps below depend on each other's state and must stay in this order.
    ASSERT_TRUE(update_pdf_copy(m_root, m_note, false));
    ASSERT_TRUE(fs::is_regular_file(m_copy));
    // The key is the note's path relative to the root, with forward slashes. The value is the
    // note's digest, and a slides copy adds "+slides" to it, as checked further down.
    EXPECT_EQ(read_text(index_path()), "{\n  \"sub/Week 1.note\": \"" + sha256_of(m_note) + "\"\n}");
    EXPECT_FALSE(fs::exists(m_root / "_PDF" / "sub" / "Week 1.pdf.part"));
    EXPECT_TRUE(cache_empty());

    // Unchanged: not printed again.
    age(m_copy);
    ASSERT_TRUE(update_pdf_copy(m_root, m_note, false));
    // Same digest and same kind, so the call succeeds without rewriting the copy.
    EXPECT_TRUE(aged(m_copy));

    // A slides copy is another kind of copy.
    ASSERT_TRUE(update_pdf_copy(m_root, m_note, true));
    EXPECT_FALSE(aged(m_copy));
    EXPECT_EQ(read_text(index_path()), "{\n  \"sub/Week 1.note\": \"" + sha256_of(m_note) + "+slides\"\n}");

    // A copy deleted by hand comes back.
    fs::remove(m_copy);
    ASSERT_TRUE(update_pdf_copy(m_root, m_note, true));
    EXPECT_TRUE(fs::is_regular_file(m_copy));

    // A changed note is printed again.
    age(m_copy);
    tn::testing::write_week_note(m_note, tn::testing::two_slide_lecture(), true);
    ASSERT_TRUE(update_pdf_copy(m_root, m_note, true));
    EXPECT_FALSE(aged(m_copy));

    // A deleted note loses its copy and its entry.
    fs::remove(m_note);
    // The call still succeeds for a note that no longer exists. It removes the copy and leaves an
    // empty object as the index.
    ASSERT_TRUE(update_pdf_copy(m_root, m_note, true));
    EXPECT_FALSE(fs::exists(m_copy));
    EXPECT_EQ(read_text(index_path()), "{}");
}

TEST_F(PdfCopies, ANoteOutsideTheRootTouchesNothing)
{
    fs::path outside = m_folder / "elsewhere" / "Week 1.note";
    tn::testing::write_week_note(outside);
    // One note outside the root, one in a sibling whose name starts with "root", which is never
    // written, and one that climbs out through "..". Each call succeeds and creates nothing.
    for (const fs::path& note :
        { outside, m_folder / "root-two" / "a.note", m_root / ".." / "elsewhere" / "Week 1.note" })
        ASSERT_TRUE(update_pdf_copy(m_root, note, false));
    EXPECT_FALSE(fs::exists(m_root / "_PDF"));
    EXPECT_FALSE(fs::exists(m_folder / "elsewhere" / "_PDF"));
}

TEST_F(PdfCopies, ADamagedIndexIsReplacedByAValidOne)
{
    fs::create_directories(m_root / "_PDF");
    // "[1]" is valid JSON but not an object, so it is replaced rather than merged into.
    std::ofstream(index_path()) << "[1]";
    ASSERT_TRUE(update_pdf_copy(m_root, m_note, false));
    EXPECT_EQ(read_text(index_path()), "{\n  \"sub/Week 1.note\": \"" + sha256_of(m_note) + "\"\n}");
}

TEST_F(PdfCopies, OverlappingCallsKeepEachOthersEntries)
{
    fs::path other = m_root / "Week 1.note";
    tn::testing::write_week_note(other, tn::testing::lecture_pdf({ { "OTHER" } }));
    // Both results start as errors, so a thread that never assigns its result fails the
    // assertions.
    Result<void> first = Error("not run"), second = Error("not run");
    std::thread a([&] { first = update_pdf_copy(m_root, m_note, false); });
    std::thread b([&] { second = update_pdf_copy(m_root, other, false); });
    a.join();
    b.join();
    ASSERT_TRUE(first) << first.error().text();
    ASSERT_TRUE(second) << second.error().text();
    auto index = read_pdf_copy_index(m_root);
    EXPECT_EQ(index.size(), 2u);
    // Two notes with the same file name in different folders get separate keys and separate
    // copies.
    EXPECT_EQ(index["Week 1.note"], sha256_of(other));
    EXPECT_EQ(index["sub/Week 1.note"], sha256_of(m_note));
    EXPECT_TRUE(fs::is_regular_file(m_root / "_PDF" / "Week 1.pdf"));
    EXPECT_TRUE(cache_empty());
}

TEST_F(PdfCopies, APlainCopyKeepsThePicturesAndLeavesTheSlidesOut)
{
    tn::testing::write_week_note(m_note, tn::testing::two_slide_lecture(), true);
    ASSERT_TRUE(update_pdf_copy(m_root, m_note, false));
    std::string images = tool_output("pdfimages", { "-list", m_copy.string() });
    size_t rows = 0;
    // Counts newline characters, so the total includes pdfimages' header lines.
    for (size_t at = images.find('\n'); at != std::string::npos; at = images.find('\n', at + 1))
        ++rows;
    EXPECT_EQ(rows, 3u) << images; // two header lines and the picture
    // The width and height columns of the one picture.
    EXPECT_NE(images.find(" 40    30 "), std::string::npos) << images;
    std::string words = tool_output("pdftotext", { m_copy.string(), "-" });
    EXPECT_NE(words.find("My notes"), std::string::npos) << words;
    EXPECT_EQ(words.find("SLIDE-ONE"), std::string::npos) << words;
    EXPECT_TRUE(cache_empty());
}

TEST_F(PdfCopies, AFailedCopyLeavesNoTemporaryFilesAndTheIndexAsItWas)
{
    fs::create_directories(m_root / "_PDF");
    // A plain file where the "sub" folder must go makes creating the copy's folder fail with "Not
    // a directory". The file is left as it was and no index is written.
    std::ofstream(m_root / "_PDF" / "sub") << "a plain file where the folder goes";
    auto copied = update_pdf_copy(m_root, m_note, false);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().text(), "Not a directory");
    EXPECT_EQ(read_text(m_root / "_PDF" / "sub"), "a plain file where the folder goes");
    EXPECT_FALSE(fs::exists(index_path()));
    EXPECT_TRUE(cache_empty());

    fs::path broken = m_root / "Broken.note";
    // Bytes that are not a zip make the note unreadable. Neither the copy nor its ".part" file may
    // appear.
    std::ofstream(broken) << "not a zip";
    EXPECT_FALSE(update_pdf_copy(m_root, broken, false));
    EXPECT_FALSE(fs::exists(m_root / "_PDF" / "Broken.pdf"));
    EXPECT_FALSE(fs::exists(m_root / "_PDF" / "Broken.pdf.part"));
    EXPECT_TRUE(cache_empty());
}

} // namespace
} // namespace tn::pdf_copies
