/*
 * Tests of the notebook-source commands, run against a fake notebook page. The fixture opens the
 * "ask-notebook" pane on notebook nb1, hands page calls to the fake page and lowers the cancel
 * flag. It also puts a fake clock in place for the code under test, so a test can check how long a
 * wait lasted. RecordingApp keeps each progress event as compact JSON text, so whole sequences
 * compare as strings. The tests cover batches of ten, failures reported by the page, the saved
 * record of listed files, a missing medium, a pane left on an error page, and two commands run at
 * once.
 */
#include "src/gnotebook/sources.h"

#include "chat_model/fake_clock.h"
#include "gnotebook/fake_notebook_page.h"
#include "src/chat_model/page_loads.h"
#include "src/gnotebook/cancel_flag.h"
#include "src/gnotebook/uploads.h"
#include "src/media/media_registry.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace tn::gnotebook {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Stands in for the app and keeps every progress payload in the order it was emitted; the other
// app requests do nothing.
class RecordingApp final : public platform::AppHandle {
public:
    // Every payload is kept whatever the event name; only emit_json filters on "gnb-progress".
    void emit(std::string_view, const json::Value& payload, platform::EventTarget) override
    {
        // Uploads can emit from several threads (see the two-thread test), so each append to
        // progress holds the mutex.
        std::scoped_lock lock(mutex);
        progress.push_back(json::write_compact(payload));
    }
    void emit_json(std::string_view event, const std::string& text, platform::EventTarget) override
    {
        std::scoped_lock lock(mutex);
        if (event == "gnb-progress")
            progress.push_back(text);
    }
    void show_main_window() override { }
    void set_tray_visible(bool) override { }
    void request_exit(int) override { }
    std::string version() const override { return "0"; }
    std::mutex mutex;
    std::vector<std::string> progress;
};

class GnbSources : public ::testing::Test {
protected:
    // The pane must exist before set_page, because pane() dereferences gnb_pane() without a check.
    GnbSources()
    {
        (void)m_fake.views->create(testing::view_spec("ask-notebook", "https://notebooklm.google.com/notebook/nb1"));
        m_fake.views->set_page(m_page.handler());
        // The cancel flag is lowered so that an earlier raise cannot stop this test's uploads.
        cancel_flag().store(false);
    }

    WebView pane() { return *gnb_pane(); }

    // Writes `count` small PDF-named files under the temp folder and returns them as upload items.
    // Each file holds 600 copies of one letter followed by its index, so the contents differ; for
    // example, i = 27 gives 600 'b' then "27". Item i is uploaded as "S<i>.pdf" with hash "h<i>".
    std::vector<UploadItem> plan(size_t count)
    {
        std::vector<UploadItem> items;
        for (size_t i = 0; i < count; ++i) {
            fs::path file = m_folder / ("f" + std::to_string(i) + ".pdf");
            std::ofstream(file, std::ios::binary) << std::string(600, char('a' + i % 26)) << i;
            items.push_back(UploadItem { file, "S" + std::to_string(i) + ".pdf", "h" + std::to_string(i), false });
        }
        return items;
    }

    // Stores the bytes in the media store as a pdf and returns its key; value() makes a failed
    // store fail the test.
    std::string media_key(const std::string& bytes) { return media::store_media_bytes(bytes, "pdf").value().key; }

    testing::TempFolder m_folder;
    // Members are built in declaration order, so LOCALAPPDATA points into the temp folder before
    // the views and records that may read it are built.
    testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder.path() / "la").string() };
    testing::InstalledFakeViews m_fake;
    testing::FakeNotebookPage m_page;
    // m_clock must be declared before m_use_clock, which takes it in its initializer.
    std::shared_ptr<testing::FakeClock> m_clock = std::make_shared<testing::FakeClock>();
    chat_model::ScopedClock m_use_clock { m_clock };
    RecordingApp m_app;
};

// With 23 files: batches of 10, 10 and 3. Progress comes once per batch, giving the count done
// before the batch and that batch's first name: 0/S0, 10/S10, 20/S20.
TEST_F(GnbSources, PlansGoInBatchesOfTenWithProgress)
{
    Manifest record;
    auto counts = gnb_upload_sources(&m_app, pane(), "nb1", record, plan(23));
    ASSERT_TRUE(counts) << counts.error().text();
    EXPECT_EQ(counts->uploaded, 23u);
    EXPECT_EQ(counts->unlisted, 0u);
    ASSERT_EQ(m_page.batches.size(), 3u);
    EXPECT_EQ(m_page.batches[0].size(), 10u);
    EXPECT_EQ(m_page.batches[2].size(), 3u);
    EXPECT_EQ(m_app.progress,
        (std::vector<std::string> { R"({"done":0,"total":23,"name":"sending S0.pdf"})",
            R"({"done":10,"total":23,"name":"sending S10.pdf"})",
            R"({"done":20,"total":23,"name":"sending S20.pdf"})" }));
    EXPECT_EQ(record.files.size(), 23u);
    // The record kept in memory must equal the one read back from disk.
    EXPECT_EQ(read_gnb_record("nb1"), record);
}

TEST_F(GnbSources, FailuresOfThePage)
{
    // A deleted source that stays listed.
    m_page.sources = { "Old.pdf" };
    m_page.deletes = false;
    // The fake clock measures the wait for the source to disappear, which must last at least 10 s
    // before giving up.
    auto start = m_clock->now();
    auto deleted = gnb_delete_source(pane(), "Old.pdf");
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().text(), "Old.pdf was not removed from the notebook.");
    EXPECT_GE(m_clock->now() - start, 10s);
    // A name that is not listed at all is not an error; the result is false.
    EXPECT_FALSE(gnb_delete_source(pane(), "Gone.pdf").value());

    // A point that is missing is the answer's reason.
    EXPECT_EQ(gnb_click(pane(), json::parse(R"({"ok":false,"why":"no Delete item"})").value()).error().text(),
        "no Delete item");
    // Without a "why" field, the click error falls back to a fixed text.
    EXPECT_EQ(gnb_click(pane(), json::parse(R"({"ok":false})").value()).error().text(), "the page did not answer");

    // No file input made by the page.
    m_page.creates_file_input = false;
    Manifest record;
    auto counts = gnb_upload_sources(&m_app, pane(), "nb1", record, plan(2));
    ASSERT_FALSE(counts);
    EXPECT_EQ(counts.error().text(), "Gemini Notebook did not take the files.");
    // The failure happens before any batch reaches the page.
    EXPECT_TRUE(m_page.batches.empty());
}

TEST_F(GnbSources, ABatchNotListedInTimeIsSentAgainNextTime)
{
    // The fake page lists only two files of each batch, so of three files "Week 2" stays unlisted.
    m_page.lists_per_batch = 2;
    std::vector<app::MediaSource> items;
    for (int i = 0; i < 3; ++i)
        items.push_back({ media_key(std::string(700, char('p' + i))), "Week " + std::to_string(i) });
    auto result = gnb_add_media(&m_app, items);
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(result->uploaded, 3u);
    EXPECT_EQ(
        result->notice, "Gemini Notebook hadn't listed 1 of the files after 45 s; they are sent again next time.");
    Manifest record = read_gnb_record("nb1");
    // An unlisted file is kept in the record with an empty hash, while a listed one has its
    // 64-character hash.
    EXPECT_EQ(record.files.at("Week 2.pdf"), "");
    EXPECT_EQ(record.files.at("Week 0.pdf").size(), 64u);
    // Not marked as a source, and re-sent (as a replacement) by the next add.
    EXPECT_EQ(gnb_added({ items[0].key, items[2].key }), std::vector<std::string> { items[0].key });
    // Once the page lists everything, the two listed files are skipped and only Week 2.pdf is
    // sent, alone in the last batch.
    m_page.lists_per_batch = 1000;
    result = gnb_add_media(&m_app, items);
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(result->uploaded, 1u);
    EXPECT_EQ(result->skipped, 2u);
    EXPECT_EQ(m_page.batches.back(), std::vector<std::string> { "Week 2.pdf" });
}

TEST_F(GnbSources, AMissingMediumStopsBeforeAnythingIsSent)
{
    // The middle key was never stored, so the command must refuse before sending the first item.
    std::vector<app::MediaSource> items { { media_key(std::string(900, 'a')), "One" },
        { "media/0123456789abcdef.pdf", "Two" }, { media_key(std::string(900, 'c')), "Three" } };
    m_page.sources = { "Kept.pdf" };
    // A record already on disk lets the test check that a refused command leaves its bytes
    // untouched.
    write_gnb_record("nb1", Manifest { { { "Kept.pdf", "h" } }, {}, {} });
    std::string before;
    {
        std::ifstream in(gnb_record_path("nb1"), std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto result = gnb_add_media(&m_app, items);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "Two is no longer available. Download it again.");
    EXPECT_TRUE(m_page.batches.empty());
    std::ifstream in(gnb_record_path("nb1"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

TEST_F(GnbSources, APaneThatCouldNotReachTheSiteSendsNothing)
{
    // The engine's error page keeps the notebook's address; the page library would answer there.
    chat_model::note_page_load("ask-notebook", platform::LoadPhase::Started);
    chat_model::note_page_load("ask-notebook", platform::LoadPhase::Failed);
    chat_model::note_page_load("ask-notebook", platform::LoadPhase::Finished);
    size_t exported = 0;
    auto exporter = [&](const std::string&) -> Result<ExportedNote> {
        ++exported;
        return Error("not reached");
    };
    auto added = gnb_add_notes(&m_app, { (m_folder / "Week 1.note").string() }, exporter);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().text(), "Couldn't reach Gemini Notebook. Check the connection, then try again.");
    // The exporter is never called and no page call is made, so nothing is exported or sent.
    EXPECT_EQ(exported, 0u);
    EXPECT_TRUE(m_page.calls.empty());

    // Once a load of the pane reaches the site, the page is asked again.
    chat_model::note_page_load("ask-notebook", platform::LoadPhase::Started);
    chat_model::note_page_load("ask-notebook", platform::LoadPhase::Finished);
    (void)gnb_add_notes(&m_app, {}, exporter);
    EXPECT_FALSE(m_page.calls.empty());
}

TEST_F(GnbSources, PageWorkOfTwoCommandsDoesNotInterleave)
{
    std::vector<app::MediaSource> first { { media_key(std::string(800, 'x')), "X" } };
    std::vector<app::MediaSource> second { { media_key(std::string(800, 'y')), "Y" } };
    // Both commands start at once; EXPECT inside a thread still records a failure for the test.
    std::thread a([&] { EXPECT_TRUE(gnb_add_media(&m_app, first)); });
    std::thread b([&] { EXPECT_TRUE(gnb_add_media(&m_app, second)); });
    a.join();
    b.join();
    ASSERT_EQ(m_page.batches.size(), 2u);
    // The callers of the page calls change once: one run, then the other.
    size_t changes = 0;
    // m_page.callers names which command made each page call; exactly one change means all of one
    // command's calls came before the other's.
    for (size_t i = 1; i < m_page.callers.size(); ++i)
        changes += m_page.callers[i] != m_page.callers[i - 1];
    EXPECT_EQ(changes, 1u);
}

} // namespace
} // namespace tn::gnotebook
