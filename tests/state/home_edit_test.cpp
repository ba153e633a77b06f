/*
 * Tests the home-screen editing helpers on hand-built item lists. `notebook` and `group` build
 * HomeItem values, and `as_group` reads a group back out. The tests cover four things: how
 * `group_slots` lays gaps among items; how `place_in_home_group` picks a target group or appends
 * at the top level; how paired groups keep companions in line; and how `remove_path` drops the
 * first match per group and cleans up emptied groups and their partners.
 */
#include "src/home/home_edit.h"

#include <gtest/gtest.h>

namespace tn::home {
namespace {

HomeItem notebook(std::string path)
{
    return HomeItem { HomeNotebook { std::move(path) } };
}

// Every group gets its name as its id, so a pair field can name a partner by the same string;
// pair, gaps and collapsed stay unset unless a test passes them.
HomeItem group(std::string id, std::vector<HomeItem> items, std::optional<std::string> pair = std::nullopt,
    std::optional<std::vector<uint32_t>> gaps = std::nullopt, bool collapsed = false)
{
    HomeGroup g;
    g.name = id;
    g.id = id;
    g.items = std::move(items);
    g.pair = std::move(pair);
    g.gaps = std::move(gaps);
    g.collapsed = collapsed;
    return HomeItem { std::move(g) };
}

HomeGroup& as_group(HomeItem& item)
{
    // Throws std::bad_variant_access if the item is not a group, which fails the test instead of
    // reading the wrong alternative.
    return std::get<HomeGroup>(item.kind);
}

TEST(GroupSlots, GapsBeforeAndBetweenItemsButNotAfter)
{
    using Slots = std::vector<std::optional<size_t>>;
    // Gaps are slot indices. With three items and gaps {1, 3}, slots 1 and 3 are empty and the
    // items fill slots 0, 2 and 4.
    EXPECT_EQ(group_slots(3, { 1, 3 }), (Slots { 0, std::nullopt, 1, std::nullopt, 2 }));
    // A gap at 0 puts an empty slot before the first item, while a gap at 7 lies past the last
    // item and is dropped.
    EXPECT_EQ(group_slots(2, { 0, 7 }), (Slots { std::nullopt, 0, 1 }));
    EXPECT_TRUE(group_slots(0, { 0, 1 }).empty());
}

TEST(PlaceInHomeGroup, ChoosesTheGroupWithMostItemsFromTheFolderIgnoringCase)
{
    // Group one holds two notebooks from the course folder, counted without regard to case, and
    // group two holds one, so the new Algebra notebook should join group one.
    std::vector<HomeItem> items { group("one", { notebook("/Course/Linear"), notebook("/course/Stats") }),
        group("two", { notebook("/Course/Other") }) };
    place_in_home_group(items, notebook("/Course/Algebra"));
    EXPECT_EQ(as_group(items[0]).items.size(), 3u);
    EXPECT_EQ(as_group(items[1]).items.size(), 1u);

    // Non-ASCII parents lower-case too.
    std::vector<HomeItem> accented { group("g", { notebook("/ÉCOLE/a") }) };
    // The parents differ only in the case of an accented letter, so the match needs lower-casing
    // beyond ASCII.
    place_in_home_group(accented, notebook("/école/b"));
    EXPECT_EQ(as_group(accented[0]).items.size(), 2u);
}

TEST(PlaceInHomeGroup, CollapsedGroupsAndParentlessPathsGoToTheEnd)
{
    // The only group is collapsed, so neither placement may enter it.
    std::vector<HomeItem> items { group("c", { notebook("/Course/A") }, std::nullopt, std::nullopt, true) };
    place_in_home_group(items, notebook("/Course/B"));
    // A bare file name has no parent folder to match, so it is appended to the top level like the
    // collapsed case; that makes three top-level items.
    place_in_home_group(items, notebook("x.note"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(as_group(items[0]).items.size(), 1u);
}

TEST(PlaceInHomeGroup, PairedGroupsKeepCompanionsOnOneRow)
{
    // Groups g and p name each other as pair, and empty gap lists mark both as gap-keeping; each
    // case rebuilds them because placement mutates the list.
    auto make = [] {
        return std::vector<HomeItem> {
            group("g", { notebook("/Exercises/Intro - Exercises") }, "p", std::vector<uint32_t> {}),
            group("p", { notebook("/Lectures/Algebra"), notebook("/Lectures/Stats") }, "g", std::vector<uint32_t> {}),
        };
    };
    auto items = make();
    // Stats sits in row 1 of the partner group, and g already fills row 0, so the new note lands
    // at index 1 with no gap needed.
    place_in_home_group(items, notebook("/Exercises/Stats - Exercises"));
    EXPECT_EQ(as_group(items[0]).items[1], notebook("/Exercises/Stats - Exercises"));
    EXPECT_EQ(as_group(items[0]).gaps, std::vector<uint32_t> {});

    items = make();
    // The escaped bytes change the separator in the name. The test expects the item in g with one
    // gap recorded at slot 1.
    place_in_home_group(items, notebook("/Exercises/Algebra \xE2\x80\x93 Exercises"));
    EXPECT_EQ(as_group(items[0]).items.size(), 2u);
    EXPECT_EQ(as_group(items[0]).gaps, std::vector<uint32_t> { 1 });

    // A one-sided pair is no pair: the item is appended, gaps untouched.
    items = make();
    // Once p no longer names g back, the pairing is ignored.
    as_group(items[1]).pair = "someone-else";
    place_in_home_group(items, notebook("/Exercises/Stats - Exercises"));
    EXPECT_EQ(as_group(items[0]).items.size(), 2u);
    EXPECT_EQ(as_group(items[0]).gaps, std::vector<uint32_t> {});
}

TEST(RemovePath, FirstMatchPerGroupLeavesAGapWhereGapsAreKept)
{
    app::HomeState home;
    // The top-level /B is removed. Group r keeps gaps, so its slots are A, gap, B, C, B.
    home.items = { notebook("/B"),
        group("r", { notebook("/A"), notebook("/B"), notebook("/C"), notebook("/B") }, std::nullopt,
            std::vector<uint32_t> { 1 }),
        group("plain", { notebook("/B"), notebook("/D") }), group("nested", { group("in", { notebook("/B") }) }) };
    remove_path(home, "/B");
    ASSERT_EQ(home.items.size(), 3u);
    // Removing the B at slot 2 leaves an empty slot, so gaps grow from {1} to {1, 2} while the
    // later B stays.
    EXPECT_EQ(as_group(home.items[0]).items.size(), 3u) << "only the first match of a group goes";
    EXPECT_EQ(as_group(home.items[0]).gaps, (std::vector<uint32_t> { 1, 2 }));
    // A group without a gap list stays without one after removal.
    EXPECT_FALSE(as_group(home.items[1]).gaps);
    EXPECT_EQ(as_group(as_group(home.items[2]).items[0]).items.size(), 1u) << "nested groups are not looked at";
}

TEST(RemovePath, EmptiedGroupsGoAndTheirPartnersLoseThePair)
{
    app::HomeState home;
    // Group c pairs with z, which does not exist, to show that only partners of a removed group
    // are changed.
    home.items = { group("a", { notebook("/only") }, "b"), group("b", { notebook("/x") }, "a"),
        group("c", { notebook("/y") }, "z") };
    remove_path(home, "/only");
    ASSERT_EQ(home.items.size(), 2u);
    // Group a emptied and was removed, so b, which named it, loses its pair.
    EXPECT_FALSE(as_group(home.items[0]).pair);
    EXPECT_EQ(as_group(home.items[1]).pair, "z");
}

} // namespace
} // namespace tn::home
