/*
 * Checks that entry_main picks the git merge driver or the desktop app from the second argument
 * alone, and only when it is exactly "merge-note". A differing case, a leading dash, a trailing
 * space, or "merge-note" in a later position all lead to the desktop. The desktop's return value
 * becomes the status (7 here). The merge road gives 0 when the driver succeeds and 1 when it
 * fails, and the driver receives the whole argument list, program name included.
 */
#include "src/lib/entry.h"

#include <gtest/gtest.h>

namespace tn::lib {
namespace {

TEST(LibEntry, ChoosesTheRoadFromTheFirstArgumentOnly)
{
    struct Case {
        std::vector<std::string> arguments;
        bool merge_succeeds;
        const char* road;
        int status;
    };
    const std::vector<Case> cases {
        { { "tessarine" }, true, "desktop", 7 },
        { { "tessarine", "merge-note", "b", "o", "t", "p" }, true, "merge", 0 },
        { { "tessarine", "merge-note" }, false, "merge", 1 },
        { { "tessarine", "Merge-Note" }, true, "desktop", 7 },
        { { "tessarine", "--merge-note" }, true, "desktop", 7 },
        { { "tessarine", "merge-note " }, true, "desktop", 7 },
        { { "tessarine", "/n/a.note", "merge-note" }, true, "desktop", 7 },
    };
    for (const Case& c : cases) {
        std::string taken;
        std::vector<std::string> handed;
        // Each road records that it ran; the merge road also keeps the list it was handed.
        EntryRoads roads {
            .merge_driver =
                [&](const std::vector<std::string>& list) {
                    taken = "merge";
                    handed = list;
                    return c.merge_succeeds;
                },
            .desktop =
                [&] {
                    taken = "desktop";
                    return 7;
                },
        };
        int status = entry_main(c.arguments, roads);
        // Cases are labelled by their second argument, since the first is always the program name.
        std::string label = c.arguments.size() > 1 ? c.arguments[1] : "(none)";
        EXPECT_EQ(taken, c.road) << label;
        EXPECT_EQ(status, c.status) << label;
        if (taken == "merge")
            EXPECT_EQ(handed, c.arguments) << "the driver reads the whole list";
    }
}

} // namespace
} // namespace tn::lib
