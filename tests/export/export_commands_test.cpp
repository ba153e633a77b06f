// The export command bodies: roads, cancellation and the small helpers.

#include "src/atomic/atomic_write.h"
#include "src/commands/export/export_bodies.h"
#include "src/platform/installed.h"
#include "support/fake_processes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tn::commands {
namespace {

// Runs the export command bodies against notes that make_notes.sh writes into a fresh temporary
// folder before each fixture test, with the render switch in the environment set to "0" so the
// built-in exporter is used. The tests cover a cancelled PDF export leaving the earlier file and
// the next export untouched, merged exports that are empty or meet an unreadable note, Markdown
// output, title rules for export items, the PDF name check, opening exported files through a fake
// process service, and the cleanup after a failed attachment export. Captured stderr is either
// checked or just drained.
const std::filesystem::path fixtures = TN_EXPORT_FIXTURES;

std::string read_text(const std::filesystem::path& path)
{
    // Binary mode returns the file's bytes unconverted.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class ExportCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A non-zero exit from the script fails set-up, so the test body never runs on a
        // half-built notes folder.
        std::string command = "bash '" + (fixtures / "make_notes.sh").string() + "' '" + notes().string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::filesystem::path notes() const { return m_folder / "notes"; }
    std::filesystem::path out(const std::string& name) const { return m_folder / "out" / name; }

    tn::testing::TempFolder m_folder;
    // Held for the fixture's lifetime, so every test here sees the variable as "0".
    tn::testing::ScopedEnv m_render { "TESSARINE_RENDER", "0" };
};

TEST_F(ExportCommands, CancelDuringTheNativeWriteKeepsTheEarlierFile)
{
    std::filesystem::path dest = out("Week 1.pdf");
    std::filesystem::create_directories(dest.parent_path());
    // An earlier export already sits at the destination; the cancelled run must leave it alone.
    ASSERT_TRUE(atomic::write_file_atomic(dest, "the user's earlier export", atomic::Backup::No).is_ok());
    app::ExportArgs args { (notes() / "Week 1.note").string(), dest.string(), "pdf", true, "Week 1", false, false };

    ::testing::internal::CaptureStderr();
    // The callback passed as second argument calls cancel_export while the export runs, so it ends
    // with the "Export cancelled" error.
    auto cancelled = export_note_blocking(args, { [] { render_export::cancel_export(); } });
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(cancelled.is_error());
    EXPECT_EQ(cancelled.error().text(), "Export cancelled");
    EXPECT_EQ(read_text(dest), "the user's earlier export");
    // Exactly one entry in the output folder means no temporary or partial file is left beside the
    // destination.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dest.parent_path()), {}), 1);

    // The next export takes a new job number: the old cancellation never reaches it.
    ::testing::internal::CaptureStderr();
    // Same arguments without the callback: this run must succeed and replace the file with one
    // starting "%PDF-".
    auto next = export_note_blocking(args);
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(next.is_ok()) << next.error().text();
    EXPECT_EQ(read_text(dest).rfind("%PDF-", 0), 0u);
}

TEST_F(ExportCommands, MergedRoadsAndFailures)
{
    app::ExportMergedArgs none { {}, out("n.pdf").string(), "pdf", true, std::nullopt, false, false };
    ::testing::internal::CaptureStderr();
    auto empty = export_notes_merged_blocking(none);
    // An empty merge still reports the fallback on stderr before failing with "no notes to
    // export".
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "tessarine-render: tessarine-render is turned off; using the built-in exporter\n");
    EXPECT_EQ(empty.error().text(), "no notes to export");

    app::ExportMergedArgs broken { { (notes() / "Two.note").string(), (notes() / "Broken.note").string() },
        out("b.pdf").string(), "pdf", true, std::nullopt, false, false };
    ::testing::internal::CaptureStderr();
    auto unreadable = export_notes_merged_blocking(broken);
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(unreadable.is_error());
    // The error starts with "parse" and the unreadable note's path, and no merged file is written
    // although the first note is readable.
    EXPECT_EQ(unreadable.error().text().rfind("parse " + (notes() / "Broken.note").string(), 0), 0u)
        << unreadable.error().text();
    EXPECT_FALSE(std::filesystem::exists(out("b.pdf")));

    app::ExportArgs markdown { (notes() / "Two.note").string(), out("t.md").string(), "md", false, {}, false, false };
    ::testing::internal::CaptureStderr();
    auto md = export_note_blocking(markdown);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "Markdown never tries the browser";
    ASSERT_TRUE(md.is_ok()) << md.error().text();
    // Markdown output opens with a tn:doc comment naming the note.
    EXPECT_EQ(read_text(out("t.md")).rfind("<!--tn:doc v=1 note=\"Two\" created=", 0), 0u);
}

TEST(ExportItems, HeadersFallBackToStemsOnlyForSeveral)
{
    std::map<std::string, std::string> headers { { "/a/One.note", "" } };
    auto several = collect_export_items({ "/a/One.note", "/a/Two.note" }, headers, true);
    // An explicit empty header is kept; only a note missing from the map falls back to its stem,
    // and only when several notes are exported.
    EXPECT_EQ(several[0].title_header, std::optional<std::string>(""));
    EXPECT_EQ(several[1].title_header, std::optional<std::string>("Two"));
    // A single note with no header map gets its stem as title and no header.
    auto one = collect_export_items({ "/a/Two.note" }, std::nullopt, false);
    EXPECT_EQ(one[0].title, "Two");
    EXPECT_FALSE(one[0].title_header.has_value());
    EXPECT_EQ(note_title("/a/.hidden"), ".hidden");
    // Only the last extension is removed; a leading-dot name stays whole and a trailing slash
    // gives an empty title.
    EXPECT_EQ(note_title("/a/b.c.note"), "b.c");
    EXPECT_EQ(note_title("/a/"), "");
}

TEST(IsPdfName, Cases)
{
    const std::pair<const char*, bool> cases[]
        = { { "Slides.PDF", true }, { ".pdf", true }, { "pdf", false }, { "x.pdfx", false }, { "", false } };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(is_pdf_name(name), expected) << name;
}

TEST(OpenExported, OnlyExistingMarkdownAndPdfFiles)
{
    tn::testing::TempFolder folder;
    auto processes = std::make_shared<tn::testing::FakeProcesses>();
    platform::ScopedInstall<platform::Processes> installed(processes);
    // A directory named like a Markdown file must be refused.
    std::filesystem::create_directories(folder / "old.md");
    for (const char* name : { "Report.PDF", "notes.md.bak", "n.Md", "plain" })
        ASSERT_TRUE(atomic::write_file_atomic(folder / name, "x", atomic::Backup::No).is_ok());
    const std::pair<const char*, bool> cases[] = { { "Report.PDF", true }, { "n.Md", true }, { "old.md", false },
        { "notes.md.bak", false }, { "plain", false }, { "missing.pdf", false } };
    for (const auto& [name, opens] : cases) {
        auto result = open_exported((folder / name).string());
        EXPECT_EQ(result.is_ok(), opens) << name;
        if (!opens)
            EXPECT_EQ(result.error().text(), "Not an exported file.") << name;
    }
    // Only the two existing .pdf and .md files reach the process service; the first runs xdg-open
    // on the path without waiting.
    ASSERT_EQ(processes->calls.size(), 2u);
    EXPECT_EQ(processes->calls[0].program, "xdg-open");
    EXPECT_EQ(processes->calls[0].arguments, std::vector<std::string> { (folder / "Report.PDF").string() });
    EXPECT_FALSE(processes->calls[0].waited);
}

TEST(AttachmentExport, FailureLeavesNoFile)
{
    tn::testing::TempFolder folder;
    exporting::NoteContents contents;
    contents.document.canvas.objects.readable.clear();
    // With no objects the PDF export still succeeds and writes a file.
    EXPECT_TRUE(export_note_for_attachment(contents, "N", folder / "n.pdf", "pdf").is_ok());
    EXPECT_TRUE(std::filesystem::exists(folder / "n.pdf"));
    ASSERT_TRUE(atomic::write_file_atomic(folder / "n.x", "old", atomic::Backup::No).is_ok());
    // "docx" fails with a generic message, and the file already at the destination is gone
    // afterwards.
    auto failed = export_note_for_attachment(contents, "N", folder / "n.x", "docx");
    EXPECT_EQ(failed.error().text(), "Couldn't export this note.");
    EXPECT_FALSE(std::filesystem::exists(folder / "n.x"));
}

} // namespace
} // namespace tn::commands
