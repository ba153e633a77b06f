/*
 * Checks build_search_index, which keeps one JSON index file per notebook root. Each file holds a
 * per-note entry keyed by file name: mtime, title, text, PDF page text, completeness and the PDF
 * text generation it saw. An entry is reused while its mtime and generation match, and rebuilt
 * otherwise. The with_pdf flag and a page budget decide whether PDF text is extracted or only read
 * from the cache. Each test writes notes, calls refresh, then checks the returned index, the file
 * on disk and the reader's call count.
 */
#include "search_fixture.h"

#include "src/search/pdf_text_cache.h"
#include "src/search/search_index.h"

#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;
using namespace tn;
using tn::testing::pdf_key;
using tn::testing::pdf_object;
using tn::testing::text_object;
using tn::testing::write_note;

namespace {

class SearchIndex : public ::testing::Test {
protected:
    tn::testing::SearchFolders m_env;
    std::string m_root = (m_env / "nb").string();

    // A failed build is recorded as a non-fatal failure and yields an empty index, so later checks
    // fail instead of crashing.
    app::NotebookIndex refresh(bool with_pdf = false, uint64_t budget = 0)
    {
        auto index = search::build_search_index(m_env.paths, m_root, with_pdf, budget);
        EXPECT_TRUE(index) << (index ? "" : index.error().text());
        return index ? index.value() : app::NotebookIndex {};
    }
    fs::path index_file() const { return search::index_file_path(m_env.paths, m_root); }
    std::string index_text() const { return atomic::read_file_bytes(index_file()).value(); }
};

TEST_F(SearchIndex, WritesOneEntryPerNoteAndRewritesOnlyOnChange)
{
    write_note(m_env / "nb/a.note", { text_object("Cell biology basics") });
    refresh();
    // The title is the file stem, and the text is the text object's text plus a newline. With no
    // PDF objects, pdf is empty and already done.
    uint64_t mtime = search::file_mtime_seconds(m_env / "nb/a.note");
    EXPECT_EQ(index_text(),
        R"({"notes":{"a.note":{"mtime":)" + std::to_string(mtime)
            + R"(,"title":"a","text":"Cell biology basics\n","pdf":[],"pdf_done":true,"pdf_gen":)"
            + std::to_string(search::pdf_text_generation()) + "}}}");
    std::string expected_name = atomic::sha256_prefix16(m_root) + ".json";
    EXPECT_EQ(index_file().filename().string(), expected_name);

    auto written = fs::last_write_time(index_file());
    // The sleep makes a rewrite show up as a different write time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    refresh();
    EXPECT_EQ(fs::last_write_time(index_file()), written) << "nothing changed, nothing written";

    // After a rename the old name's entry is gone and the new one is built. The file also
    // round-trips through read_notebook_index.
    fs::rename(m_env / "nb/a.note", m_env / "nb/b.note");
    app::NotebookIndex renamed = refresh();
    ASSERT_EQ(renamed.notes.size(), 1u);
    EXPECT_EQ(renamed.notes.begin()->first, "b.note");
    EXPECT_EQ(renamed.notes.begin()->second.title, "b");
    EXPECT_EQ(app::read_notebook_index(index_text()).value(), renamed);
}

TEST_F(SearchIndex, TakesOnlyLowerCaseNoteFilesOfTheFolderItself)
{
    // Only keep.note counts. An upper-case extension, a bare ".note" and notes in subfolders are
    // all left out.
    write_note(m_env / "nb/keep.note", {});
    write_note(m_env / "nb/upper.NOTE", {});
    write_note(m_env / "nb/.note", {});
    write_note(m_env / "nb/sub/inner.note", {});
    app::NotebookIndex index = refresh();
    ASSERT_EQ(index.notes.size(), 1u);
    EXPECT_EQ(index.notes.count("keep.note"), 1u);
}

TEST_F(SearchIndex, ATimeThatMovesBackRebuildsTheEntry)
{
    fs::path note = m_env / "nb/a.note";
    write_note(note, { text_object("first") });
    refresh();
    write_note(note, { text_object("restored") });
    // An mtime that moves two days back still differs from the stored one, so the entry is
    // rebuilt, not only when the time is newer.
    fs::last_write_time(note, fs::last_write_time(note) - std::chrono::hours(48));
    EXPECT_EQ(refresh().notes.at("a.note").text, "restored\n");
}

TEST_F(SearchIndex, MissingRootsAndUnreadableNotes)
{
    // A folder that disappeared loses its entries; the emptied index is written.
    write_note(m_env / "nb/a.note", {});
    refresh();
    fs::remove_all(m_env / "nb");
    // An emptied index is still written out, as {"notes":{}}.
    EXPECT_TRUE(refresh().notes.empty());
    EXPECT_EQ(index_text(), R"({"notes":{}})");

    // A note root that does not exist keeps one entry: its stem, no text.
    m_root = (m_env / "gone.note").string();
    app::NotebookIndex single = refresh();
    ASSERT_EQ(single.notes.size(), 1u);
    EXPECT_EQ(single.notes.at("gone.note").title, "gone");
    EXPECT_EQ(single.notes.at("gone.note").text, "");
    EXPECT_TRUE(single.notes.at("gone.note").pdf_done);

    // A damaged note gives an empty, complete entry.
    m_root = (m_env / "nb2").string();
    fs::create_directories(m_env / "nb2");
    // Bytes that are not an archive give an empty entry marked done, so it never waits for PDF
    // text.
    std::ofstream(m_env / "nb2/bad.note") << "not a zip";
    app::NotebookIndex damaged = refresh();
    const auto& bad = damaged.notes.at("bad.note");
    EXPECT_EQ(bad.text, "");
    EXPECT_TRUE(bad.pdf_done);
}

TEST_F(SearchIndex, GarbageIndexIsRebuiltAndUnwritableIndexFails)
{
    write_note(m_env / "nb/a.note", { text_object("x") });
    fs::create_directories(m_env.paths.index);
    // An index file that does not parse is replaced by a freshly built one.
    std::ofstream(index_file()) << "{garbage";
    EXPECT_EQ(refresh().notes.size(), 1u);
    EXPECT_TRUE(app::read_notebook_index(index_text()));

    fs::remove_all(m_env.paths.index);
    // A file where the index folder belongs makes the build fail with the OS error text.
    std::ofstream(m_env.paths.index) << "a file where the folder belongs";
    auto failed = search::build_search_index(m_env.paths, m_root, false, 0);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().text().find("Not a directory"), std::string::npos) << failed.error().text();
}

TEST_F(SearchIndex, PdfPagesComeAscendingOnceEachFromTheCache)
{
    std::string pdf = m_env.add_pdf({ "intro", "", "mitochondria here" });
    std::string key = pdf_key(pdf);
    // Pages {3, 1, 3} are out of order and repeat page 3. The entry lists them ascending and once
    // each, and page 2 is left out because the note does not show it.
    write_note(m_env / "nb/a.note", { text_object("Cell"), pdf_object(key, { 3, 1, 3 }) }, { { key, pdf } });

    // A search builds without extraction: nothing cached yet, so incomplete.
    app::NoteIndexEntry searched = refresh().notes.at("a.note");
    // Without with_pdf nothing is extracted, and with an empty cache the entry stays incomplete.
    EXPECT_FALSE(searched.pdf_done);
    EXPECT_TRUE(searched.pdf.empty());
    EXPECT_EQ(m_env.reader->calls, 0);

    // With extraction and a budget of 100, the whole PDF is cached, including the empty page 2
    // that the entry leaves out.
    app::NoteIndexEntry indexed = refresh(true, 100).notes.at("a.note");
    EXPECT_TRUE(indexed.pdf_done);
    std::vector<app::PdfPageText> expected { { key, 1, "intro" }, { key, 3, "mitochondria here" } };
    EXPECT_EQ(indexed.pdf, expected);
    fs::path cache = *search::pdf_text_cache_path(key);
    EXPECT_EQ(atomic::read_file_bytes(cache).value(), R"({"1":"intro","2":"","3":"mitochondria here"})");
    EXPECT_EQ(m_env.reader->calls, 1);
}

TEST_F(SearchIndex, IncompleteEntryWaitsForNewPageText)
{
    std::string pdf = m_env.add_pdf({ "alpha" });
    std::string key = pdf_key(pdf);
    write_note(m_env / "nb/a.note", { pdf_object(key, { 1 }) }, { { key, pdf } });
    // This build does no extraction, so the entry stays incomplete. The next build reuses it while
    // the generation is unchanged.
    EXPECT_FALSE(refresh().notes.at("a.note").pdf_done);
    auto written = fs::last_write_time(index_file());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    refresh();
    EXPECT_EQ(fs::last_write_time(index_file()), written) << "same generation: the entry is reused";

    // Some other PDF's text gets cached: the generation moves on, and the
    // next search rebuilds the entry, now from this PDF's cache too.
    (void)search::pdf_media_text(key, pdf);
    // pdf_media_text moved the generation past the entry's pdf_gen. This refresh still does no
    // extraction, but it rebuilds the entry from the now-present cache.
    app::NoteIndexEntry rebuilt = refresh().notes.at("a.note");
    EXPECT_TRUE(rebuilt.pdf_done);
    ASSERT_EQ(rebuilt.pdf.size(), 1u);
    EXPECT_EQ(rebuilt.pdf[0].text, "alpha");
}

TEST_F(SearchIndex, ManyPagesWaitForTheUnlimitedPassAndAreExtractedOnce)
{
    std::vector<std::string> pages;
    std::vector<uint32_t> shown;
    // 150 shown pages exceed the budget of 100, so the budgeted pass leaves the entry incomplete.
    for (uint32_t page = 1; page <= 150; ++page) {
        pages.push_back("page " + std::to_string(page));
        shown.push_back(page);
    }
    std::string pdf = m_env.add_pdf(pages);
    std::string key = pdf_key(pdf);
    write_note(m_env / "nb/a.note", { pdf_object(key, shown) }, { { key, pdf } });

    app::NotebookIndex first = refresh(true, 100);
    EXPECT_FALSE(first.notes.at("a.note").pdf_done);
    app::NotebookIndex second = refresh(true, search::kNoPageBudget);
    EXPECT_TRUE(second.notes.at("a.note").pdf_done);
    EXPECT_EQ(second.notes.at("a.note").pdf.size(), 150u);
    refresh(true, search::kNoPageBudget);
    // Across the three refreshes the PDF is read only once; the last refresh needs no extraction.
    EXPECT_EQ(m_env.reader->calls, 1);
}

TEST_F(SearchIndex, APdfInTwoNotesIsExtractedOnce)
{
    std::string pdf = m_env.add_pdf({ "one", "two" });
    std::string key = pdf_key(pdf);
    write_note(m_env / "nb/a.note", { pdf_object(key, { 1 }) }, { { key, pdf } });
    write_note(m_env / "nb/b.note", { pdf_object(key, { 2 }) }, { { key, pdf } });
    // Both notes share one key, so one extraction serves both. Each entry keeps only the pages its
    // own note shows.
    app::NotebookIndex index = refresh(true, 100);
    EXPECT_EQ(index.notes.at("a.note").pdf, (std::vector<app::PdfPageText> { { key, 1, "one" } }));
    EXPECT_EQ(index.notes.at("b.note").pdf, (std::vector<app::PdfPageText> { { key, 2, "two" } }));
    EXPECT_EQ(m_env.reader->calls, 1);
}

TEST_F(SearchIndex, AnUnreadablePdfDoesNotLeaveTheEntryIncomplete)
{
    // The note names a PDF it does not carry and no cache holds.
    std::string key = "media/0123456789abcdef.pdf";
    // With neither media bytes nor a cache file, nothing can be read. The entry is marked done
    // rather than left waiting.
    write_note(m_env / "nb/a.note", { pdf_object(key, { 1 }) });
    app::NoteIndexEntry entry = refresh(true, 100).notes.at("a.note");
    EXPECT_TRUE(entry.pdf_done);
    EXPECT_TRUE(entry.pdf.empty());
    EXPECT_EQ(m_env.reader->calls, 0);
}

} // namespace
