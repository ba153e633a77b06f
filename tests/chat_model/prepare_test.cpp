/*
 * Checks how notes become chat attachments. prepare_attachments writes each note as a PDF and a
 * Markdown file into the chat cache under LOCALAPPDATA, together with the PDFs embedded in its
 * pages, and refuses notes it cannot read. prepare_upload_attachments goes through a BrowserPrint
 * callback for notes that carry page PDFs. collect_upload_payloads and upload_mime build name,
 * type and base64 payloads. The fixture points LOCALAPPDATA at a temporary folder and resets the
 * attachment counter to 1, so file numbers such as "Untitled note 1.pdf" are predictable.
 */
#include "src/chat_model/prepare.h"

#include "search/search_fixture.h"
#include "src/chat_model/steps.h"
#include "support/temp_folder.h"
#include "support/tiny_pdf.h"

#include <gtest/gtest.h>

namespace tn::chat_model {
namespace {

namespace fs = std::filesystem;

// A readable PDF of `pages` pages that draw a square each (no text, so no
// font is looked up when a page is drawn), padded to `size` bytes after its end.
std::string drawn_pdf(size_t pages, size_t size = 0)
{
    // Objects are numbered from 1: the catalog is 1, the page tree 2, page i is 3 + 2i and its
    // content stream 4 + 2i. For pages = 2 the kids are "3 0 R 5 0 R ".
    std::string kids;
    for (size_t i = 0; i < pages; ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    std::vector<std::string> objects { "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>" };
    for (size_t i = 0; i < pages; ++i) {
        // Each page fills a rectangle of width 100 + i, so every page's content is different.
        std::string stream = "0 0 1 rg 72 72 " + std::to_string(100 + i) + " 100 re f";
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    std::string pdf = tn::testing::assemble_pdf(objects);
    // Padding only grows the file; a `size` below the real length leaves the PDF unchanged.
    pdf.resize(std::max(size, pdf.size()), '%');
    return pdf;
}

std::string read(const fs::path& path)
{
    return atomic::read_file_bytes(path).value();
}

class Prepare : public ::testing::Test {
protected:
    // The counter is shared state across runs, so each test starts numbering at 1.
    Prepare() { attachment_counter().store(1); }

    // With no objects given, the note gets a single text object "hello"; `media` maps keys to the
    // bytes stored in the note.
    fs::path note(const std::string& name, const std::vector<std::string>& objects = {},
        const std::map<std::string, std::string>& media = {})
    {
        fs::path path = m_folder.path() / "notes" / name;
        testing::write_note(
            path, objects.empty() ? std::vector<std::string> { testing::text_object("hello") } : objects, media);
        return path;
    }
    fs::path chat() const { return m_folder.path() / "la" / "Tessarine" / "cache" / "chat"; }

    testing::TempFolder m_folder;
    testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder.path() / "la").string() };
};

TEST_F(Prepare, AnUntitledNoteBecomesAPdfAndMarkdownUnderItsCleanTitle)
{
    // "Untitled 2.note" gets the title "Untitled note". The file on disk carries the run number "
    // 1", while the name shown to the chat does not.
    auto prepared = prepare_attachments({ note("Untitled 2.note").string() }, AttachmentSet::Full);
    ASSERT_TRUE(prepared) << prepared.error().text();
    EXPECT_EQ(
        prepared->files, (std::vector<fs::path> { chat() / "Untitled note 1.pdf", chat() / "Untitled note 1.md" }));
    EXPECT_EQ(prepared->names, (std::vector<std::string> { "Untitled note.pdf", "Untitled note.md" }));
    EXPECT_FALSE(prepared->notice);
    EXPECT_TRUE(read(chat() / "Untitled note 1.pdf").starts_with("%PDF"));
    EXPECT_NE(read(chat() / "Untitled note 1.md").find("hello"), std::string::npos);

    // The next note of the run takes the next number.
    auto next = prepare_attachments({ "  " + note("Lecture 3.NOTE").string() + " " }, AttachmentSet::Full);
    ASSERT_TRUE(next) << next.error().text();
    EXPECT_EQ(next->files.front(), chat() / "Lecture 3 2.pdf");
}

TEST_F(Prepare, PagePdfsAreLeftOutTakenOutOrKeptBySize)
{
    // Three sizes: 21 MB, 10 MB and a few hundred bytes. The run keeps the large and small ones as
    // separate files and leaves the huge one out with a notice.
    std::string huge = drawn_pdf(1, 21'000'000);
    std::string large = drawn_pdf(1, 10'000'000);
    std::string small = drawn_pdf(3);
    fs::path path = note("Slides.note",
        { testing::pdf_object(testing::pdf_key(large), { 0 }, "p_1"),
            testing::pdf_object(testing::pdf_key(small), { 0, 1, 2 }, "p_2") },
        { { testing::pdf_key(huge), huge }, { testing::pdf_key(large), large }, { testing::pdf_key(small), small } });
    auto prepared = prepare_attachments({ path.string() }, AttachmentSet::Full);
    ASSERT_TRUE(prepared) << prepared.error().text();
    EXPECT_EQ(prepared->notice, "A PDF on the page is too large, so it was left out.");

    std::string large_name = testing::pdf_key(large).substr(6);
    std::string small_name = testing::pdf_key(small).substr(6);
    std::vector<std::string> names = prepared->names;
    // The extra PDFs after the note's own two files come in no fixed order, so both lists are
    // sorted from index 2.
    std::sort(names.begin() + 2, names.end());
    std::vector<std::string> expected { "Slides.pdf", "Slides.md", large_name, small_name };
    std::sort(expected.begin() + 2, expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(read(chat() / ("Slides 1 - " + large_name)), large);
    EXPECT_EQ(read(chat() / ("Slides 1 - " + small_name)), small);
    EXPECT_FALSE(fs::exists(chat() / ("Slides 1 - " + testing::pdf_key(huge).substr(6))));
    // The large one was taken out of the note's own PDF.
    EXPECT_LT(fs::file_size(chat() / "Slides 1.pdf"), 5'000'000u);
}

TEST_F(Prepare, NotesThatCannotBeReadAreRefusedAndLeftAlone)
{
    fs::path corrupt = m_folder.path() / "notes" / "Broken.note";
    fs::create_directories(corrupt.parent_path());
    std::ofstream(corrupt, std::ios::binary) << "PK\x03\x04 not really a zip";
    std::string before = read(corrupt);
    fs::create_directories(m_folder.path() / "notes" / "Folder.note");

    struct Case {
        std::string path;
        const char* error;
    };
    // A file that is not a readable zip is "Couldn't read"; a missing path, a folder, an empty
    // path and a wrong extension all get the "isn't saved yet" answer.
    const Case cases[] = {
        { corrupt.string(), "Couldn't read this note." },
        { (m_folder.path() / "none.note").string(), "This note isn't saved yet, so it can't be attached." },
        { (m_folder.path() / "notes" / "Folder.note").string(), "This note isn't saved yet, so it can't be attached." },
        { "", "This note isn't saved yet, so it can't be attached." },
        { corrupt.string() + ".txt", "This note isn't saved yet, so it can't be attached." },
    };
    for (const Case& c : cases) {
        auto prepared = prepare_attachments({ c.path }, AttachmentSet::Full);
        ASSERT_FALSE(prepared) << c.path;
        EXPECT_EQ(prepared.error().text(), c.error) << c.path;
    }
    // The corrupt note is left as it was, and the chat folder exists but holds nothing from the
    // refused notes.
    EXPECT_EQ(read(corrupt), before);
    EXPECT_TRUE(fs::is_directory(chat()));
    EXPECT_TRUE(fs::is_empty(chat()));

    // An empty list succeeds with no files, no names and no notice.
    auto none = prepare_attachments({}, AttachmentSet::Full);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->files.empty() && none->names.empty() && !none->notice);
}

TEST_F(Prepare, ThePdfOnlySetPrintsThroughTheBrowserFirst)
{
    std::string large = drawn_pdf(1, 9'000'000);
    fs::path lecture = note("Lecture.note", { testing::text_object("x") }, { { testing::pdf_key(large), large } });
    fs::path plain = note("Plain.note");
    std::vector<std::string> printed;
    BrowserPrint working = [&](const fs::path& file, const std::string& title, const fs::path& target) -> Result<void> {
        printed.push_back(file.filename().string() + " as " + title);
        std::ofstream(target, std::ios::binary) << "%PDF-browser";
        return {};
    };
    BrowserPrint missing
        = [](const fs::path&, const std::string&, const fs::path&) -> Result<void> { return Error("no browser"); };

    // The note with a 9 MB page PDF is printed by the callback under its title, giving one file
    // named "Lecture.pdf".
    auto done = prepare_upload_attachments({ lecture.string() }, working);
    ASSERT_TRUE(done) << done.error().text();
    ASSERT_EQ(done->files.size(), 1u);
    EXPECT_EQ(done->files[0].second, "Lecture.pdf");
    EXPECT_EQ(read(done->files[0].first), "%PDF-browser");
    EXPECT_EQ(printed, std::vector<std::string> { "Lecture.note as Lecture" });

    // Without a browser, the note that needs one fails with a message naming the note.
    auto refused = prepare_upload_attachments({ lecture.string() }, missing);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(),
        "Lecture: its lecture PDFs need the PDF renderer, which is not ready yet (it downloads once). Try again in a "
        "minute.");

    // A note with no page PDFs does not need the browser, so it succeeds with the program's own
    // PDF.
    auto native = prepare_upload_attachments({ plain.string() }, missing);
    ASSERT_TRUE(native) << native.error().text();
    EXPECT_TRUE(read(native->files[0].first).starts_with("%PDF-1"));
}

TEST_F(Prepare, UploadPayloadsCarryNameTypeAndBase64)
{
    fs::create_directories(m_folder.path() / "f");
    std::ofstream(m_folder.path() / "f" / "SCAN.JPEG", std::ios::binary) << "abc";
    std::ofstream(m_folder.path() / "f" / "a.md", std::ios::binary) << "";
    // The missing gone.pdf is skipped and the empty a.md is kept, giving two payloads.
    auto payloads = collect_upload_payloads(
        { m_folder.path() / "f" / "SCAN.JPEG", m_folder.path() / "f" / "gone.pdf", m_folder.path() / "f" / "a.md" });
    ASSERT_EQ(payloads.size(), 2u);
    // "abc" in base64 is "YWJj"; the extension is matched regardless of case, so ".JPEG" gives
    // image/jpeg.
    EXPECT_EQ(json::write_compact(upload_payload_value(payloads[0])),
        R"({"b64":"YWJj","mime":"image/jpeg","name":"SCAN.JPEG"})");
    EXPECT_EQ(payloads[1].mime, "application/octet-stream");
    EXPECT_EQ(upload_mime(".png"), "image/png");
    // upload_mime reads the extension from its last dot: "png" has no dot and is unknown, while
    // "x.webp" is found.
    EXPECT_EQ(upload_mime("png"), "application/octet-stream");
    EXPECT_EQ(upload_mime("x.webp"), "image/webp");
}

} // namespace
} // namespace tn::chat_model
