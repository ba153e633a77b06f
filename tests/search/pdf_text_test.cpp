/*
 * Checks four things about PDF page text. It checks how a media key maps to a cache file path, and
 * how raw page text is normalized and capped. It checks extraction through the installed reader,
 * with a JSON cache file behind it, and the Poppler reader on real PDF bytes. The media tests use
 * the fixture's counting reader to see how often extraction ran. They use pdf_text_generation to
 * see when a new cache entry was written.
 */
#include "search_fixture.h"

#include "src/search/pdf_text_cache.h"
#include "src/search/pdf_text_reader.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tn;

namespace {

TEST(PdfTextCachePath, NamesTheFileAfterTheKeysHash)
{
    tn::testing::TempFolder folder;
    // LOCALAPPDATA points into the temp folder, so the expected cache folder below is rooted
    // there.
    tn::testing::ScopedEnv local("LOCALAPPDATA", folder.path().string());
    fs::path cache = folder.path() / "Tessarine" / "cache" / "pdftext";
    struct Case {
        const char* key;
        const char* file; // nullptr: no cache file
    };
    // Only "media/" followed by exactly sixteen hex digits, of either case, gets a file.
    // Everything from the first dot on is replaced by ".json", so "…abcdef.x.y" becomes
    // "…abcdef.json". Fifteen or seventeen digits, a non-hex 'g', an upper-case prefix or a
    // missing prefix all give no path.
    for (const Case& c : std::initializer_list<Case> {
             { "media/0123456789abcdef.pdf", "0123456789abcdef.json" },
             { "media/0123456789ABCDEF.pdf", "0123456789ABCDEF.json" },
             { "media/0123456789abcdef", "0123456789abcdef.json" },
             { "media/0123456789abcdef.x.y", "0123456789abcdef.json" },
             { "media/0123456789abcde.pdf", nullptr },
             { "media/0123456789abcdef0.pdf", nullptr },
             { "media/0123456789abcdeg.pdf", nullptr },
             { "MEDIA/0123456789abcdef.pdf", nullptr },
             { "0123456789abcdef.pdf", nullptr },
         }) {
        auto path = search::pdf_text_cache_path(c.key);
        if (c.file)
            EXPECT_EQ(path, cache / c.file) << c.key;
        else
            EXPECT_FALSE(path) << c.key;
    }
}

TEST(PdfPageText, IsNormalizedLineByLine)
{
    struct Case {
        std::string raw;
        std::string normalized;
    };
    // Runs of spaces and tabs collapse to one space and lines are trimmed. CRLF ends a line, blank
    // lines are dropped, a lone CR inside a line becomes a space, and no-break and ideographic
    // spaces become plain spaces.
    for (const Case& c : std::initializer_list<Case> {
             { "  two   words \r\nnext\tline\r\n", "two words\nnext line" },
             { "\n\n  \n a \n\n b", "a\nb" },
             { "keeps\rinside", "keeps inside" },
             { "no\u00a0break\u3000space", "no break space" },
             { "", "" },
         })
        EXPECT_EQ(search::normalize_page_text(c.raw), c.normalized) << c.raw;

    // The cap is 4000 characters per page. A 5000-character line keeps 4000. In the last check the
    // newline counts as one character, so 3990 + 1 + 9 = 4000 and the line after is dropped.
    std::string long_line(5000, 'x');
    EXPECT_EQ(search::normalize_page_text(long_line), std::string(4000, 'x'));
    // Characters, not bytes: 4000 two-byte letters survive whole.
    std::string accents;
    // 4100 two-byte letters are capped at 4000 characters, which is 8000 bytes.
    for (int i = 0; i < 4100; ++i)
        accents += "\u00e9";
    EXPECT_EQ(search::normalize_page_text(accents).size(), 8000u);
    // The cap stops the page at the line that crosses it.
    EXPECT_EQ(search::normalize_page_text(std::string(3990, 'a') + "\n" + std::string(20, 'b') + "\nlater"),
        std::string(3990, 'a') + "\n" + std::string(9, 'b'));
}

// Each test gets fresh application folders and a newly installed counting reader.
class PdfMediaText : public ::testing::Test {
protected:
    tn::testing::SearchFolders m_env;
};

TEST_F(PdfMediaText, ExtractsOnceThenAnswersFromTheCache)
{
    // The bytes are known only to the counting reader. The second page's 5000 characters come back
    // cut to 4000.
    std::string pdf = m_env.add_pdf({ "first  page", std::string(5000, 'y') });
    std::string key = tn::testing::pdf_key(pdf);
    // The first extraction writes a cache file and moves the generation on by exactly one.
    uint64_t generation = search::pdf_text_generation();
    app::PageTexts expected { { 1, "first page" }, { 2, std::string(4000, 'y') } };
    EXPECT_EQ(search::pdf_media_text(key, pdf), expected);
    EXPECT_EQ(search::pdf_text_generation(), generation + 1);
    // The repeat call is answered from the cache file, so the reader count stays at one.
    EXPECT_EQ(search::pdf_media_text(key, pdf), expected);
    EXPECT_EQ(m_env.reader->calls, 1);

    // A cache file spoiled by overlapping writers is extracted again.
    std::ofstream(*search::pdf_text_cache_path(key)) << R"({"1":"half)";
    // The truncated JSON is not taken as a cache, so the reader runs a second time.
    EXPECT_EQ(search::pdf_media_text(key, pdf), expected);
    EXPECT_EQ(m_env.reader->calls, 2);
}

TEST_F(PdfMediaText, ADocumentThatDoesNotLoadIsCachedEmpty)
{
    std::string key = "media/00000000000000aa.pdf";
    // The reader does not know these bytes and returns nullopt. The result is empty and the cache
    // stores "{}", so the next call does not read again.
    EXPECT_TRUE(search::pdf_media_text(key, "not a pdf").empty());
    EXPECT_EQ(atomic::read_file_bytes(*search::pdf_text_cache_path(key)).value(), "{}");
    EXPECT_TRUE(search::pdf_media_text(key, "not a pdf").empty());
    EXPECT_EQ(m_env.reader->calls, 1);
}

TEST_F(PdfMediaText, AFailedPageIsEmptyAndAnUnwritableCacheStillAnswers)
{
    std::string pdf = "%PDF-with-a-bad-page";
    // A nullopt page stands for a page the reader failed on; it comes back as empty text.
    m_env.reader->documents[pdf] = { std::string("one"), std::nullopt };
    fs::create_directories(m_env / "la/Tessarine");
    // A plain file sits where the cache folder would go, so the cache write fails. The page texts
    // are still returned, and the generation does not move because nothing was cached.
    std::ofstream(m_env / "la/Tessarine/cache") << "a file where the cache folder belongs";
    uint64_t generation = search::pdf_text_generation();
    app::PageTexts expected { { 1, "one" }, { 2, "" } };
    EXPECT_EQ(search::pdf_media_text("media/00000000000000bb.pdf", pdf), expected);
    EXPECT_EQ(search::pdf_text_generation(), generation);
}

TEST(PopplerTextReader, ReadsEveryPageInOrder)
{
    // These are real PDF bytes from make_pdf, so this goes through Poppler rather than the
    // counting reader.
    std::string pdf = tn::testing::make_pdf({ "Lecture one", "Cells", "mitochondria power" });
    auto pages = search::poppler_pdf_text_reader()->page_texts(pdf);
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->size(), 3u);
    // Index 2 is the third page, which shows the pages come back in document order.
    EXPECT_EQ(search::normalize_page_text(pages->at(2).value()), "mitochondria power");
    EXPECT_EQ(search::normalize_page_text(pages->at(0).value()), "Lecture one");
    // Bytes that do not load as a PDF, including empty input, give nullopt rather than an empty
    // page list.
    EXPECT_FALSE(search::poppler_pdf_text_reader()->page_texts("%PDF-1.4 broken"));
    EXPECT_FALSE(search::poppler_pdf_text_reader()->page_texts(""));
}

} // namespace
