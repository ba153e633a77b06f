// PDF copies kept by git sync: a save's delayed pass commits the copy and
// the index, a rename removes the old copy at once, a failed copy shows in
// the status and the note is committed all the same.

#include "gitsync/sync_fixture.h"
#include "src/gitsync/sync_pass.h"
#include "src/note/note_save.h"
#include "src/notebook/notebook_ops.h"
#include "src/pdf_copies/pdf_copies.h"
#include "src/state/app_paths.h"
#include "support/week_note.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace tn::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PdfCopiesSync : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        gitsync::install_note_hooks();
        pdf_copies::install_for_git_sync();
        gitsync::set_sync_delays_for_tests({ 10ms, 50ms });
        seed_two_clones();
        sync_folder(m_a, true);
    }
    // The real save of a note written to disk beforehand.
    void save(const fs::path& path)
    {
        auto loaded = note::load_note(path.string());
        ASSERT_TRUE(loaded) << loaded.error().text();
        auto saved = note::save_note_info(loaded.release_value());
        ASSERT_TRUE(saved) << saved.error().text();
    }
    // Waits for the delayed pass the save started.
    void wait_for_pass(uint64_t before)
    {
        for (int i = 0; i < 200 && gitsync::passes_run() == before; ++i)
            std::this_thread::sleep_for(50ms);
        ASSERT_GT(gitsync::passes_run(), before);
    }
    bool cache_empty() const
    {
        fs::path folder = m_world.root() / "la" / "Tessarine" / "cache" / "pdfcopy";
        return !fs::exists(folder) || fs::is_empty(folder);
    }

    ScopedEnv m_render { "TESSARINE_RENDER", "0" };
};

TEST_F(PdfCopiesSync, ASaveCommitsTheCopyAndARenameRemovesItAtOnce)
{
    fs::path note = m_a / "sub" / "Week 1.note";
    write_week_note(note);
    uint64_t before = gitsync::passes_run();
    save(note);
    wait_for_pass(before);
    EXPECT_EQ(git_line(m_a, { "ls-files", "_PDF" }), "_PDF/.tessarine-pdf.json\n_PDF/sub/Week 1.pdf");

    auto renamed = notebook::rename_note(state::app_paths(), note.string(), "Week 2");
    ASSERT_TRUE(renamed) << renamed.error().text();
    EXPECT_FALSE(fs::exists(m_a / "_PDF" / "sub" / "Week 1.pdf"));
    EXPECT_EQ(pdf_copies::read_pdf_copy_index(m_a).count("sub/Week 1.note"), 0u);
    gitsync::clear_pending_syncs();
}

TEST_F(PdfCopiesSync, AFailedCopyShowsInTheStatusAndTheNoteIsStillCommitted)
{
    fs::create_directories(m_a / "_PDF");
    std::ofstream(m_a / "_PDF" / "term2") << "in the way";
    fs::path note = m_a / "term2" / "Week 3.note";
    write_week_note(note);
    m_app.take();
    uint64_t before = gitsync::passes_run();
    save(note);
    wait_for_pass(before);
    bool shown = false;
    for (const std::string& event : m_app.take("git-sync"))
        shown = shown || event.find("PDF copy of Week 3.note failed: Not a directory") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(git_line(m_a, { "ls-files", "term2" }), "term2/Week 3.note");
    std::ifstream in(m_a / "_PDF" / "term2");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "in the way");
    EXPECT_TRUE(cache_empty());
}

} // namespace
} // namespace tn::testing
