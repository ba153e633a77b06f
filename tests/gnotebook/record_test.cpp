/*
 * Tests the per-notebook record of uploaded files and the staging of exported PDFs: file-name
 * cleaning, PDF source names, file hashing, reading older or damaged records, and staging copies.
 * Records live under LOCALAPPDATA, which the fixture points into a temporary folder, so each test
 * starts with no records.
 */
#include "src/gnotebook/record.h"

#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tn::gnotebook {
namespace {

namespace fs = std::filesystem;

// Creates parent folders first, since record paths are nested under the redirected folder.
void write(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class GnbRecord : public ::testing::Test {
protected:
    testing::TempFolder m_folder;
    testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder.path() / "la").string() };
};

TEST_F(GnbRecord, NamesAndHashes)
{
    // NUL and each reserved character become one underscore, so the length is kept: nine
    // characters in, nine out.
    EXPECT_EQ(sanitize_file_name("A: B/C?.pdf"), "A_ B_C_.pdf");
    EXPECT_EQ(sanitize_file_name(std::string("a\0b<>\"\\|*", 9)), "a_b______");
    // Surrounding spaces are trimmed and .pdf in any case is kept; otherwise .pdf is appended,
    // even to an empty title.
    EXPECT_EQ(pdf_source_name("Slides.PDF "), "Slides.PDF");
    EXPECT_EQ(pdf_source_name("  report.Pdf"), "report.Pdf");
    EXPECT_EQ(pdf_source_name("Week 2"), "Week 2.pdf");
    EXPECT_EQ(pdf_source_name(""), ".pdf");

    fs::path empty = m_folder / "empty";
    write(empty, "");
    EXPECT_EQ(file_sha256_hex(empty).value(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    fs::path big = m_folder / "big";
    write(big, std::string(200000, 'a'));
    // Only the length of the big file's digest is checked: 64 hex characters. A missing file gives
    // an error.
    EXPECT_EQ(file_sha256_hex(big).value().size(), 64u);
    EXPECT_FALSE(file_sha256_hex(m_folder / "missing"));
}

TEST_F(GnbRecord, OlderAndDamagedFormsReadAndAreRewritten)
{
    // A bare array is the older form. Its duplicates collapse into the legacy set, and rewriting
    // it produces the object form.
    write(gnb_record_path("nb"), R"(["a","b","b"])");
    Manifest record = read_gnb_record("nb");
    EXPECT_EQ(record.legacy, (std::set<std::string> { "a", "b" }));
    write_gnb_record("nb", record);
    EXPECT_EQ(read(gnb_record_path("nb")), R"({"files":{},"legacy":["a","b"],"files_added":[]})");

    write(gnb_record_path("nb"), R"({"files":{}})");
    // An object missing keys, text that is not JSON and an absent file all read as an empty
    // record.
    EXPECT_EQ(read_gnb_record("nb"), Manifest {});
    write(gnb_record_path("nb"), "{not json");
    EXPECT_EQ(read_gnb_record("nb"), Manifest {});
    EXPECT_EQ(read_gnb_record("absent"), Manifest {});

    // Files are written in key order rather than insertion order, and a non-ASCII name round-trips
    // unchanged.
    record = Manifest { { { "Physics – Lecture 3.pdf", "h2" }, { "A.pdf", "h1" } }, {}, { "A.pdf" } };
    write_gnb_record("nb", record);
    EXPECT_EQ(read(gnb_record_path("nb")),
        R"({"files":{"A.pdf":"h1","Physics – Lecture 3.pdf":"h2"},"legacy":[],"files_added":["A.pdf"]})");
    EXPECT_EQ(read_gnb_record("nb"), record);
}

TEST_F(GnbRecord, StagingGivesEachFileAFolderAndRefusesShortCopies)
{
    fs::path pdf = m_folder / "in.pdf";
    write(pdf, std::string(500, 'x'));
    auto first = gnb_staging_dir(pdf, "Notes.pdf");
    auto second = gnb_staging_dir(pdf, "Notes.pdf");
    ASSERT_TRUE(first && second);
    // Each call makes a fresh folder starting with up-, so two stagings of the same title never
    // collide.
    EXPECT_NE(first->parent_path(), second->parent_path());
    EXPECT_EQ(first->filename(), "Notes.pdf");
    EXPECT_EQ(first->parent_path().filename().string().rfind("up-", 0), 0u);
    EXPECT_EQ(gnb_staging_dir(pdf, "A: B/C?.pdf")->filename(), "A_ B_C_.pdf");

    // A 499-byte source is refused where 500 bytes passed. The error names the title as requested,
    // slash included.
    write(pdf, std::string(499, 'x'));
    auto short_copy = gnb_staging_dir(pdf, "A/B.pdf");
    ASSERT_FALSE(short_copy);
    EXPECT_EQ(short_copy.error().text(), "The exported PDF for A/B.pdf is empty.");
}

} // namespace
} // namespace tn::gnotebook
