/*
 * Tests the checklist conversions and storage on an AppState rooted in a temporary folder.
 * checklist_to_markdown writes a Checklist heading and one bullet per item,
 * checklist_from_markdown reads hand-written bullets back with ids from a seed, and checklist_save
 * refuses invalid JSON without touching the file. checklist_load migrates a legacy checklist.json
 * into markdown and deletes it, or returns a file's text unchanged when the settings point at a
 * .json path.
 */
#include "src/checklist/checklist.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace tn::checklist {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_text(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class Checklist : public ::testing::Test {
protected:
    // Only the fields these tests need are set; markdown() is the default list file inside root.
    Checklist()
    {
        paths.root = folder / "app";
        paths.settings = paths.root / "settings.json";
        paths.icons = paths.root / "icons";
        paths.recovery = paths.root / "recovery";
        paths.backups = paths.root / "backups";
        paths.index = paths.root / "index";
    }
    fs::path markdown() const { return paths.root / "checklist.md"; }

    testing::TempFolder folder;
    state::AppState paths;
};

TEST_F(Checklist, MarkdownOfEachItemKind)
{
    // \r and \n each become a space, giving two spaces in the first item; notes are plain bullets
    // whatever done says, so the third item's own [x] text shows verbatim; an item of only
    // whitespace, the no-break space included, is left out.
    auto md = checklist_to_markdown(R"({"version":1,"items":[)"
                                    R"({"id":"1","text":"two\r\nlines","done":false},)"
                                    R"({"id":"2","text":"seen","done":true,"note":true},)"
                                    R"({"id":"3","text":"[x] odd","done":false,"note":true},)"
                                    R"({"id":"4","text":"finished","done":true},)"
                                    R"({"id":"5","text":" \u00a0\n ","done":false}]})");
    ASSERT_TRUE(md) << md.error().text();
    EXPECT_EQ(md.value(), "# Checklist\n\n- [ ] two  lines\n- seen\n- [x] odd\n- [x] finished\n");
    EXPECT_EQ(checklist_to_markdown(R"({"version":1,"items":[]})").value(), "# Checklist\n\n");
}

TEST_F(Checklist, ReadsAHandWrittenFile)
{
    // Marks accept [X] and no space after the dash, and an unknown mark counts as open; a plain
    // bullet or a bare line becomes a note; an empty box, blank lines and the heading give
    // nothing; the \r before a newline is dropped.
    auto doc = checklist_from_markdown("# Checklist\n\n- [ ] read ch. 2\r\n- [X] hand in\n-[?] ask\n- buy paper\n"
                                       "call tutor\n- [ ]\n   \n- [x] odd",
        1000);
    struct Want {
        const char* text;
        bool done;
        bool note;
    };
    const Want want[] = { { "read ch. 2", false, false }, { "hand in", true, false }, { "ask", false, false },
        { "buy paper", false, true }, { "call tutor", false, true }, { "odd", true, false } };
    ASSERT_EQ(doc.items.size(), std::size(want));
    std::set<std::string> ids;
    for (size_t i = 0; i < doc.items.size(); ++i) {
        EXPECT_EQ(doc.items[i].text, want[i].text);
        EXPECT_EQ(doc.items[i].done, want[i].done) << want[i].text;
        EXPECT_EQ(doc.items[i].note, want[i].note) << want[i].text;
        ids.insert(doc.items[i].id);
    }
    EXPECT_EQ(ids.size(), doc.items.size()) << "ids of one answer never repeat";
    // The second argument seeds the ids: a seed 7 past 281474976710655 gives the id 7, not the
    // full sum.
    EXPECT_EQ(checklist_from_markdown("x", 281474976710655ull + 7).items[0].id, "7");
}

TEST_F(Checklist, SaveWritesMarkdownAndRefusesBadJsonWithoutTouchingTheFile)
{
    ASSERT_TRUE(checklist_save(paths, R"({"version":1,"items":[]})"));
    EXPECT_EQ(read_text(markdown()), "# Checklist\n\n");
    // The refusal carries the parser's located message, and the markdown from the first save stays
    // as it was.
    auto refused = checklist_save(paths, R"({"version":1})");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "missing field `items` at line 1 column 13");
    EXPECT_EQ(read_text(markdown()), "# Checklist\n\n");
}

TEST_F(Checklist, LegacyJsonIsAnsweredMigratedAndRemoved)
{
    // With nothing on disk the answer is an empty string.
    EXPECT_EQ(checklist_load(paths), "") << "no checklist at all";
    write_text(paths.root / "checklist.json", R"({"version":1,"items":[{"id":"42","text":"old","done":true}]})");
    // Markdown holding only whitespace counts as empty, so the legacy JSON is answered, rewritten
    // as markdown and removed.
    write_text(markdown(), "  \n");
    std::string answer = checklist_load(paths);
    EXPECT_NE(answer.find("\"id\": \"42\""), std::string::npos) << answer;
    EXPECT_EQ(read_text(markdown()), "# Checklist\n\n- [x] old\n");
    EXPECT_FALSE(fs::exists(paths.root / "checklist.json"));
}

TEST_F(Checklist, JsonHeldInTheFileIsAnsweredUnchanged)
{
    fs::path custom = folder / "elsewhere" / "list.JSON";
    // The checklist_path value is padded with spaces and ends in .JSON; the load trims it and
    // treats the upper-case extension as JSON too.
    write_text(paths.settings,
        R"({"version":2,"theme":"mix","autosave":true,"export_defaults":{"page_numbers":true,"title_headers":true,)"
        R"("export_date":false,"geometry_block":false},"checklist_path":"  )"
            + custom.string() + R"(  "})");
    write_text(custom, "not even json");
    EXPECT_EQ(checklist_load(paths), "not even json") << "a .json extension is answered as it is";
    EXPECT_EQ(checklist_md_path(paths), custom);
}

} // namespace
} // namespace tn::checklist
