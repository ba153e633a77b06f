// Home: the arrangement file on both roads (a group's items may name their
// kind by index, top-level items may not), tiles built against a fake disk,
// and the ids given to top-level groups.

#include "support.h"

#include "records/app/home.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace {

using namespace tn;
using app_test::from_value;
using app_test::outcome;

// Tests the home arrangement file, read both from text (errors with line and column) and from a
// parsed value (errors without). Each case is written back compactly to show what was kept,
// defaulted or dropped. A fake disk drives build_home_tile to show how notes, notebooks and groups
// become tiles according to what exists and reads. The last tests cover the path-name helpers and
// assign_group_ids on top-level groups.
struct Case {
    const char* input;
    const char* expected;
};

// Wraps the writer so it can serve as the describe callback for outcome and from_value.
std::string compact(const app::HomeState& home)
{
    return app::write_home_state_compact(home);
}

class RecordsAppHomeFile : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppHomeFile, ReadsFileText)
{
    EXPECT_EQ(outcome(app::read_home_state(GetParam().input), compact), GetParam().expected);
}

// Writing puts version and then kind first, whatever the input order. The nested kind 1 reads as
// note, while the same integer at top level is refused. Unknown keys are dropped, and so are null
// id and false collapsed, while zone, collapsed true and gaps are kept. Kind names are
// case-sensitive. gaps are u32, so -1 fails. HomeState's array form needs 2 elements.
INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppHomeFile,
    testing::Values(Case { R"({"version":1,"items":[{"path":"/x","kind":"notebook"}]})",
                        R"({"version":1,"items":[{"kind":"notebook","path":"/x"}]})" },
        Case {
            R"({"items":[["note","/p"],{"kind":"group","name":"G","items":[{"kind":1,"path":"/n","extra":0},{"kind":"group","name":"H","items":[],"collapsed":false}],"collapsed":true,"gaps":[0,2],"id":null,"zone":"left"}],"version":3})",
            R"({"version":3,"items":[{"kind":"note","path":"/p"},{"kind":"group","name":"G","items":[{"kind":"note","path":"/n"},{"kind":"group","name":"H","items":[]}],"zone":"left","collapsed":true,"gaps":[0,2]}]})" },
        Case { R"({"version":1,"items":[{"kind":1,"path":"/x"}]})",
            "error: invalid type: integer `1`, expected variant identifier at line 1 column 31" },
        Case { R"({"version":1,"items":[{"kind":"Notebook","path":"/x"}]})",
            "error: unknown variant `Notebook`, expected one of `notebook`, `note`, `group` at line 1 column 40" },
        Case { R"({"version":1,"items":[{"path":"/x"}]})", "error: missing field `kind` at line 1 column 35" },
        Case { R"({"version":1,"items":[{"kind":"group","name":"G","items":[],"gaps":[-1]}]})",
            "error: invalid value: integer `-1`, expected u32 at line 1 column 72" },
        Case { R"({"version":1,"items":[{"kind":"group","name":"G"}]})",
            "error: missing field `items` at line 1 column 49" },
        Case { R"({"version":1})", "error: missing field `items` at line 1 column 13" },
        Case { "[1]", "error: invalid length 1, expected struct HomeState with 2 elements at line 1 column 3" }));

class RecordsAppHomeArgument : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppHomeArgument, ReadsParsedValue)
{
    // Same reader on the value road: errors carry no position, and integer kinds are accepted
    // inside a group, where 0 reads as notebook.
    EXPECT_EQ(from_value(GetParam().input, app::read_home_state_value, compact), GetParam().expected);
}

// A null gaps reads as absent and is left out of the output, while a null collapsed is refused. An
// empty array item fails on its kind, and a null item fails as not being an enum.
INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppHomeArgument,
    testing::Values(
        Case {
            R"({"version":1,"items":[{"kind":"group","name":"G","items":[{"kind":1,"path":"/n"},[0,"/b"]],"gaps":null}]})",
            R"({"version":1,"items":[{"kind":"group","name":"G","items":[{"kind":"note","path":"/n"},{"kind":"notebook","path":"/b"}]}]})" },
        Case { R"({"version":1,"items":[{"kind":0,"path":"/x"}]})",
            "error: invalid type: integer `0`, expected variant identifier" },
        Case {
            R"({"version":1,"items":[null]})", "error: invalid type: null, expected internally tagged enum HomeItem" },
        Case { R"({"version":1,"items":[[]]})", "error: missing field `kind`" },
        Case { R"({"version":1,"items":[{"kind":"group","name":"G","items":[],"collapsed":null}]})",
            "error: invalid type: null, expected a boolean" },
        // Keys in byte order: the bad item is met before the missing version.
        Case { R"({"items":[{"kind":"note"}]})", "error: missing field `path`" }));

TEST(RecordsAppHome, PrettyFileForm)
{
    app::HomeState home;
    home.items.push_back(HomeItem { HomeNote { "/a.note" } });
    // The pretty form indents by two spaces and puts version before items.
    EXPECT_EQ(app::write_home_state_pretty(home),
        "{\n  \"version\": 1,\n  \"items\": [\n    {\n      \"kind\": \"note\",\n      \"path\": \"/a.note\"\n    }\n  "
        "]\n}");
    // default_home is version 1 with an empty items list, which is still written.
    EXPECT_EQ(app::write_home_state_pretty(app::default_home()), "{\n  \"version\": 1,\n  \"items\": []\n}");
}

// A disk of a few folders and files.
class FakeDisk final : public app::HomeLookup {
public:
    // Folders that is_dir reports; any other path is not a folder.
    std::set<std::string> dirs;
    std::map<std::string, std::string> files;
    // Paths that is_file reports as present but read_file cannot read, which lets a test tell an
    // unreadable file from a missing one.
    std::set<std::string> unreadable;

    // A file exists if it has content or is listed as unreadable.
    bool is_file(const std::string& path) const override { return files.count(path) || unreadable.count(path); }
    bool is_dir(const std::string& path) const override { return dirs.count(path) != 0; }
    std::optional<std::string> read_file(const std::string& path) const override
    {
        auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second;
    }
};

// Builds the tile for one item read from JSON and writes it as a one-element list, or returns the
// reader's error prefixed with "error: ".
std::string tile_of(const char* item_json, const app::HomeLookup& disk)
{
    auto item = read_home_item(app_test::parsed(item_json));
    if (item.is_error())
        return "error: " + item.error().text();
    return app::write_home_tiles_compact({ app::build_home_tile(*item, disk) });
}

TEST(RecordsAppHome, TilesFollowTheDisk)
{
    FakeDisk disk;
    // /bare is a folder with no data file, /broken holds data that is not JSON, /empty has a data
    // file that cannot be read, and /gone does not exist at all.
    disk.dirs = { "/nb", "/bare", "/broken", "/empty" };
    disk.files["/nb/.notebook_data"]
        = R"({"format":"tessarine-notebook","version":1,"description":"D","cover":{"png_base64":"UE5H","hash":"0123456789abcdef"},"gemini_notebook_url":"https://g/x"})";
    disk.files["/broken/.notebook_data"] = "{not json";
    disk.unreadable.insert("/empty/.notebook_data");
    // A note only needs to be a file; its empty content is never read here.
    disk.files["/n/a.b.note"] = "";

    // A note that is not on disk is still tiled, with missing true. Its name is the file stem and
    // its description falls back to the path.
    EXPECT_EQ(tile_of(R"({"kind":"note","path":"/no/such.note"})", disk),
        R"([{"kind":"note","path":"/no/such.note","name":"such","description":"/no/such.note","cover_png_base64":null,"missing":true,"group_name":null,"group_items":null,"collapsed":false}])");
    // Only the last extension is stripped, so a.b.note is named "a.b".
    EXPECT_EQ(tile_of(R"({"kind":"note","path":"/n/a.b.note"})", disk),
        R"([{"kind":"note","path":"/n/a.b.note","name":"a.b","description":"/n/a.b.note","cover_png_base64":null,"missing":false,"group_name":null,"group_items":null,"collapsed":false}])");
    // A readable data file supplies the description, the cover's png_base64 and gemini_url; the
    // name is the folder's last component.
    EXPECT_EQ(tile_of(R"({"kind":"notebook","path":"/nb"})", disk),
        R"([{"kind":"notebook","path":"/nb","name":"nb","description":"D","cover_png_base64":"UE5H","missing":false,"group_name":null,"group_items":null,"collapsed":false,"gemini_url":"https://g/x"}])");
    // Without its data file a folder is no notebook; data that does not
    // read (or cannot be read) still leaves a notebook, only a bare one.
    for (const char* path : { "/bare", "/gone" })
        EXPECT_NE(tile_of(("{\"kind\":\"notebook\",\"path\":\"" + std::string(path) + "\"}").c_str(), disk)
                      .find(R"("missing":true)"),
            std::string::npos)
            << path;
    // path + 1 skips the leading slash, so "/broken" expects the name "broken". Such a tile has a
    // null description and no gemini_url key.
    for (const char* path : { "/broken", "/empty" })
        EXPECT_EQ(tile_of(("{\"kind\":\"notebook\",\"path\":\"" + std::string(path) + "\"}").c_str(), disk),
            "[{\"kind\":\"notebook\",\"path\":\"" + std::string(path) + "\",\"name\":\"" + std::string(path + 1)
                + R"(","description":null,"cover_png_base64":null,"missing":false,"group_name":null,"group_items":null,"collapsed":false}])");

    // The outer group's path is "group:" plus its id, which is empty here, while the inner group
    // has no id and uses its name, giving "group:Inner". Only the outer tile carries group_id,
    // zone, pair and gaps; the inner one stops at collapsed.
    EXPECT_EQ(
        tile_of(
            R"({"kind":"group","name":"G","id":"","zone":"left","pair":"g2","gaps":[1],"collapsed":true,"items":[{"kind":"group","name":"Inner","items":[]}]})",
            disk),
        R"([{"kind":"group","path":"group:","name":"G","description":null,"cover_png_base64":null,"missing":false,"group_name":"G",)"
        R"("group_items":[{"kind":"group","path":"group:Inner","name":"Inner","description":null,"cover_png_base64":null,"missing":false,"group_name":"Inner","group_items":[],"collapsed":false}],)"
        R"("group_id":"","zone":"left","collapsed":true,"pair":"g2","gaps":[1]}])");
}

TEST(RecordsAppHome, PathNames)
{
    // A trailing slash or "." is skipped, so both forms give "b".
    EXPECT_EQ(app::path_last_component("/a/b/"), "b");
    EXPECT_EQ(app::path_last_component("/a/b/."), "b");
    EXPECT_EQ(app::path_last_component("/"), "");
    // Root and a path ending in ".." have no last name and give the empty string.
    EXPECT_EQ(app::path_last_component("/a/.."), "");
    // A leading-dot name keeps all of itself as its stem.
    EXPECT_EQ(app::path_file_stem("/a/.hidden"), ".hidden");
    EXPECT_EQ(app::path_file_stem("/a/x.tar.note"), "x.tar");
    EXPECT_EQ(app::path_file_stem(""), "");
}

TEST(RecordsAppHome, TopLevelGroupsWithoutIdGetOne)
{
    auto home
        = app::read_home_state(R"({"version":1,"items":[)"
                               R"({"kind":"group","name":"A","items":[{"kind":"group","name":"Nested","items":[]}]},)"
                               R"({"kind":"group","name":"B","items":[],"id":""},)"
                               R"({"kind":"group","name":"C","items":[],"id":"keep"},)"
                               R"({"kind":"note","path":"/n"}]})");
    ASSERT_TRUE(home.is_ok()) << home.error().text();
    // A and B count because A has no id and B's id is empty. C keeps "keep", the nested group is
    // not touched, and the note is not a group, so the count is 2.
    EXPECT_EQ(app::assign_group_ids(*home), 2u);

    // New ids are "g" followed by lowercase hex digits. The test checks only that form and that
    // the two ids differ.
    std::regex form("^g[0-9a-f]+$");
    const auto& a = std::get<HomeGroup>(home->items[0].kind);
    const auto& b = std::get<HomeGroup>(home->items[1].kind);
    ASSERT_TRUE(a.id && b.id);
    EXPECT_TRUE(std::regex_match(*a.id, form)) << *a.id;
    EXPECT_TRUE(std::regex_match(*b.id, form)) << *b.id;
    EXPECT_NE(*a.id, *b.id);
    EXPECT_FALSE(std::get<HomeGroup>(a.items[0].kind).id.has_value());
    EXPECT_EQ(std::get<HomeGroup>(home->items[2].kind).id, "keep");
    // A second call finds every top-level group already holding an id and assigns none.
    EXPECT_EQ(app::assign_group_ids(*home), 0u);
}

} // namespace
