/*
 * Checks search_notes and make_snippet. A query is split into words that match case-insensitively
 * as substrings of a note's title, text and cached PDF page text. Each hit carries the note and
 * notebook names and paths, a snippet, a score, and optionally the PDF page that holds every word.
 * Roots are taken from top-level home items and from notebooks directly inside a top-level group.
 * Searches read the per-root index file, so an index rewritten by another process is picked up.
 */
#include "search_fixture.h"

#include "src/naming/note_naming.h"
#include "src/search/pdf_text_cache.h"
#include "src/search/search_index.h"
#include "src/search/search_notes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;
using namespace tn;
using tn::testing::pdf_key;
using tn::testing::pdf_object;
using tn::testing::text_object;
using tn::testing::write_note;

namespace {

HomeItem notebook_item(const fs::path& path)
{
    return HomeItem { HomeNotebook { path.string() } };
}
HomeItem note_item(const fs::path& path)
{
    return HomeItem { HomeNote { path.string() } };
}
HomeItem group_item(std::vector<HomeItem> items)
{
    HomeGroup group;
    group.name = "g";
    group.items = std::move(items);
    return HomeItem { group };
}

std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

class SearchNotes : public ::testing::Test {
protected:
    tn::testing::SearchFolders m_env;
    fs::path m_nb = m_env / "nb";

    // A failed search is recorded as a non-fatal failure and returns no hits.
    std::vector<app::SearchHit> search(const std::vector<HomeItem>& items, std::string_view query)
    {
        auto hits = search::search_notes(m_env.paths, items, query);
        EXPECT_TRUE(hits) << (hits ? "" : hits.error().text());
        return hits ? hits.value() : std::vector<app::SearchHit> {};
    }
    // A PDF whose page texts are already in the cache.
    std::string cached_pdf(const std::vector<std::string>& pages)
    {
        // Extracting once here fills the cache, so a search, which does not extract, can still see
        // the page text.
        std::string pdf = m_env.add_pdf(pages);
        (void)search::pdf_media_text(pdf_key(pdf), pdf);
        return pdf_key(pdf);
    }
};

TEST_F(SearchNotes, WordsMatchAnywhereWhateverTheirCaseAndSpacing)
{
    write_note(m_nb / "a.note", { text_object("Cell biology basics") });
    write_note(m_nb / "b.note", { text_object("Concatenate the cells") });
    std::vector<HomeItem> home { notebook_item(m_nb) };

    // A query of only whitespace has no words. It returns nothing and leaves the index folder
    // absent or empty.
    EXPECT_TRUE(search(home, " \t ").empty());
    EXPECT_FALSE(fs::exists(m_env.paths.index) && !fs::is_empty(m_env.paths.index)) << "a blank query touches no index";

    // Each word is found once in the text, giving a score of 2. Extra spaces, tabs and case do not
    // matter.
    auto hits = search(home, "  CELL \t biology ");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(app::write_answer(hits[0]),
        R"({"note_path":")" + (m_nb / "a.note").string()
            + R"(","note_title":"a","notebook_name":"nb","notebook_path":")" + m_nb.string()
            + R"(","snippet":"Cell biology basics\n","score":2})");
    // Word order does not change the hits or their scores.
    EXPECT_EQ(app::write_answer(search(home, "Biology cell")), app::write_answer(hits));

    // A trailing slash on the notebook path still yields "nb" as the notebook name.
    auto slashed = search({ HomeItem { HomeNotebook { m_nb.string() + "/" } } }, "basics");
    ASSERT_EQ(slashed.size(), 1u);
    EXPECT_EQ(slashed[0].notebook_name, "nb");

    // "cat" matches inside "Concatenate", so substring matching finds b.note and not a.note.
    auto cats = search(home, "cat");
    ASSERT_EQ(cats.size(), 1u);
    EXPECT_EQ(cats[0].note_title, "b");
}

TEST_F(SearchNotes, ScoresTitleTextAndCappedPdfOccurrences)
{
    std::string filler = repeat("z", 100);
    write_note(m_nb / "cell biology.note", { text_object(filler) });
    std::string key = cached_pdf({ repeat("atp ", 35) });
    write_note(m_nb / "pdf.note", { pdf_object(key, { 1 }) });
    write_note(m_nb / "text.note", { text_object(repeat("atp ", 35)) });

    // Two words found only in the title score 20. With no word in the text, the snippet is the
    // first 80 characters.
    auto titled = search({ notebook_item(m_nb) }, "biology cell");
    ASSERT_EQ(titled.size(), 1u);
    EXPECT_EQ(titled[0].score, 20u);
    EXPECT_EQ(titled[0].snippet, std::string(80, 'z'));

    // 35 occurrences in note text score 35, and the same 35 on a PDF page are capped at 20. The
    // text note therefore ranks first.
    auto atp = search({ notebook_item(m_nb) }, "atp");
    ASSERT_EQ(atp.size(), 2u);
    EXPECT_EQ(atp[0].note_title, "text");
    EXPECT_EQ(atp[0].score, 35u);
    EXPECT_EQ(atp[1].note_title, "pdf");
    EXPECT_EQ(atp[1].score, 20u);
}

TEST_F(SearchNotes, PointsToTheFirstPdfPageThatCompletesTheWords)
{
    std::string key = cached_pdf({ "one", "two", "three", "the mitochondria page", "mitochondria again" });
    // The shown pages, sorted, are 1, 3, 4, 5. "cell" is in the text, and page 4 is the first page
    // with "mitochondria". The score is 1 for the text plus 2 for the two pages that contain
    // "mitochondria".
    write_note(m_nb / "a.note", { text_object("Cell notes"), pdf_object(key, { 5, 4, 3, 1 }) });
    auto hits = search({ notebook_item(m_nb) }, "cell mitochondria");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].pdf_page, 4u);
    EXPECT_EQ(hits[0].pdf_key, key);
    EXPECT_EQ(hits[0].snippet, "Lecture PDF, page 4: the mitochondria page");
    EXPECT_EQ(hits[0].score, 1u + 2u);

    // Words only on two different pages: a hit, but no single page.
    auto split = search({ notebook_item(m_nb) }, "three again");
    ASSERT_EQ(split.size(), 1u);
    EXPECT_FALSE(split[0].pdf_page);
    EXPECT_FALSE(split[0].pdf_key);
    EXPECT_EQ(split[0].snippet, "Cell notes\n");
}

TEST_F(SearchNotes, RootsComeFromHomeButNotFromNestedGroups)
{
    write_note(m_nb / "a.note", { text_object("shared word") });
    write_note(m_env / "loose/Loose one.note", { text_object("shared word") });
    write_note(m_env / "deep/b.note", { text_object("shared word") });
    write_note(m_env / "grouped/c.note", { text_object("shared word") });
    // The deep notebook sits in a group nested inside a group, so it is not searched. Hits with
    // equal scores follow home order: loose note, then grouped, then nb.
    std::vector<HomeItem> home { note_item(m_env / "loose/Loose one.note"),
        group_item({ notebook_item(m_env / "grouped"), group_item({ notebook_item(m_env / "deep") }) }),
        notebook_item(m_nb) };

    auto hits = search(home, "shared");
    ASSERT_EQ(hits.size(), 3u);
    // For a loose note, the notebook name is the note's own title and the notebook path is null.
    EXPECT_EQ(app::write_answer(hits[0]),
        R"({"note_path":")" + (m_env / "loose/Loose one.note").string()
            + R"(","note_title":"Loose one","notebook_name":"Loose one","notebook_path":null,"snippet":"shared word\n","score":1})");
    EXPECT_EQ(hits[1].note_title, "c");
    EXPECT_EQ(hits[2].note_title, "a");
}

TEST_F(SearchNotes, AnIndexThatCannotBeWrittenFailsTheWholeSearch)
{
    write_note(m_nb / "a.note", { text_object("cell") });
    fs::create_directories(m_env.paths.root);
    // A file where the index folder belongs fails the whole search with the OS error, rather than
    // returning partial hits.
    std::ofstream(m_env.paths.index) << "in the way";
    auto hits = search::search_notes(m_env.paths, { notebook_item(m_nb) }, "cell");
    ASSERT_FALSE(hits);
    EXPECT_NE(hits.error().text().find("Not a directory (os error 20)"), std::string::npos) << hits.error().text();
}

TEST(MakeSnippet, CutsFortyCharactersEitherSide)
{
    // The letters cycle a..z, with MATCH at offsets 41–45. A snippet is 40 characters before the
    // match, the match, and 40 after: offsets 1–85, with an ellipsis on each side that was cut.
    std::string text200;
    for (int i = 0; i < 200; ++i)
        text200 += static_cast<char>('a' + i % 26);
    text200.replace(41, 5, "MATCH");
    std::string ellipsis = "\u2026";
    struct Case {
        std::string text;
        std::string word;
        std::string snippet;
    };
    // With the match moved to offset 40, the snippet starts at 0 and has no leading ellipsis. With
    // the text ending at 85, it has no trailing one. An absent or empty word gives the first 80
    // characters. The accented case shows counting by characters and matching é to É.
    for (const Case& c : std::initializer_list<Case> {
             { text200, "match", ellipsis + text200.substr(1, 85) + ellipsis },
             { text200.substr(1), "match", text200.substr(1, 85) + ellipsis },
             { text200.substr(0, 86), "match", ellipsis + text200.substr(1, 85) },
             { text200, "absent", text200.substr(0, 80) },
             { text200, "", text200.substr(0, 80) },
             { "short text", "TEXT", "short text" },
             { repeat("\u00e9", 50) + "\u00c9COLE" + repeat("\u00e8", 50), "\u00e9cole",
                 ellipsis + repeat("\u00e9", 40) + "\u00c9COLE" + repeat("\u00e8", 40) + ellipsis },
         })
        EXPECT_EQ(search::make_snippet(c.text, c.word), c.snippet) << c.text << " / " << c.word;
}

} // namespace

namespace {

// Another process's refresh of the same root, written as it writes: whole,
// through a rename, or (a damaged copy) in place with the same size.
void rewrite_index_text(const fs::path& file, const std::string& from, const std::string& to, bool in_place)
{
    // In place, the stream is opened in|out so the file is not truncated. A same-length
    // replacement overwrites the bytes and keeps the size. Otherwise the text goes through an
    // atomic rename.
    std::string text = atomic::read_file_bytes(file).value();
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    if (in_place)
        std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out) << text;
    else
        ASSERT_TRUE(atomic::write_file_atomic(file, text, atomic::Backup::No));
}

TEST_F(SearchNotes, SeesAnIndexFileAnotherProcessRewrote)
{
    write_note(m_nb / "a.note", { text_object("alpha beta") });
    std::vector<HomeItem> home { notebook_item(m_nb) };
    // The first search builds the index file that is rewritten below.
    ASSERT_EQ(search(home, "alpha").size(), 1u);
    fs::path file = search::index_file_path(m_env.paths, m_nb.string());

    // The note is unchanged, so its entry is current and comes from the file.
    rewrite_index_text(file, "alpha beta", "gamma delta", false);
    // The note is unchanged, so its entry is not rebuilt from the note, and "alpha" no longer
    // matches.
    EXPECT_TRUE(search(home, "alpha").empty());
    ASSERT_EQ(search(home, "gamma").size(), 1u);
    EXPECT_EQ(search(home, "gamma")[0].snippet, "gamma delta\n");

    // File times move in clock ticks of a few milliseconds; a same-size edit
    // in place within the tick of the last read cannot be told apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // "gamma delta" and "omega sigma" are both 11 characters. The file size stays the same, and
    // only the write time shows the change.
    rewrite_index_text(file, "gamma delta", "omega sigma", true);
    EXPECT_TRUE(search(home, "gamma").empty());
    EXPECT_EQ(search(home, "OMEGA").size(), 1u);
}

} // namespace
