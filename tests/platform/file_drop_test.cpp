/*
 * Tests the file-drop helpers. paths_from_uri_list turns a uri-list body into local file paths,
 * physical_point scales a drop position by the window's scale, and drag_drop_payload builds the
 * JSON event for each drag kind. Each uri-list case is named by PrintTo and by the instantiation's
 * name lambda, so a failing case shows its name instead of its raw text.
 */
#include "src/platform/file_drop.h"

#include "records/json/writer.h"

#include <gtest/gtest.h>

namespace tn::platform {
namespace {

// list is the raw uri-list text, and paths are the exact paths expected from it, in order.
struct UriListCase {
    const char* name;
    std::string list;
    std::vector<std::string> paths;
};

// Names the case in test names instead of its bytes.
void PrintTo(const UriListCase& c, std::ostream* os)
{
    *os << c.name;
}

class UriList : public ::testing::TestWithParam<UriListCase> { };

TEST_P(UriList, YieldsOnlyLocalFilePaths)
{
    // The whole vectors are compared, so order, count and the absence of extra paths all matter.
    EXPECT_EQ(paths_from_uri_list(GetParam().list), GetParam().paths);
}

// Percent escapes are decoded once. In "caf%C3%A9%2520", "%25" becomes "%" and the "20" after it
// stays text, so the path ends in "café%20.txt". Lines without a local path, such as
// "file:relative/a", another host or a bad escape, are dropped.
INSTANTIATE_TEST_SUITE_P(Cases, UriList,
    ::testing::Values(UriListCase { "crlf_lines_and_comments",
                          "# from the file manager\r\nfile:///home/u/a.pdf\r\nfile:///home/u/b.png\r\n",
                          { "/home/u/a.pdf", "/home/u/b.png" } },
        UriListCase {
            "percent_decoding", "file:///home/u/My%20Notes/caf%C3%A9%2520.txt", { "/home/u/My Notes/café%20.txt" } },
        UriListCase {
            "localhost_and_upper_case_scheme", "FILE://LocalHost/tmp/x\nfile:/tmp/y\n", { "/tmp/x", "/tmp/y" } },
        UriListCase { "query_and_fragment_dropped", "file:///tmp/a.txt#frag\nfile:///tmp/b.txt?x=1",
            { "/tmp/a.txt", "/tmp/b.txt" } },
        UriListCase { "other_hosts_and_schemes_left_out",
            "file://server/share/a.txt\nhttps://example.org/a.pdf\nfile://localhost.evil/x\nfile:relative/a\n", {} },
        UriListCase { "bad_escapes_and_nul_left_out",
            "file:///tmp/%zz\nfile:///tmp/a%00b\nfile:///tmp/c%4\nfile:///tmp/ok\n", { "/tmp/ok" } },
        UriListCase { "blank_lines_and_spaces", "\n  \n  file:///tmp/a  \n\n", { "/tmp/a" } },
        UriListCase { "empty", "", {} }),
    [](const auto& info) { return std::string(info.param.name); });

// Each coordinate is multiplied by the scale: 10.5 × 2 = 21 and 20 × 2 = 40.
TEST(FileDrop, PositionIsScaledToPhysicalPixels)
{
    PhysicalPoint p = physical_point(10.5, 20, 2);
    EXPECT_DOUBLE_EQ(p.x, 21);
    EXPECT_DOUBLE_EQ(p.y, 40);
    // A scale the toolkit could not tell counts as 1.
    PhysicalPoint q = physical_point(7, 8, 0);
    EXPECT_DOUBLE_EQ(q.x, 7);
    EXPECT_DOUBLE_EQ(q.y, 8);
}

// Drop carries the paths and the position, Enter only the paths, Over only the position, and Leave
// nothing but its type. Each position is written as a floating-point number, so 3 appears as 3.0.
TEST(FileDrop, PayloadCarriesWhatEachKindNeeds)
{
    std::vector<std::string> paths { "/tmp/a b.txt" };
    EXPECT_EQ(json::write_compact(drag_drop_payload(DragDropKind::Drop, paths, PhysicalPoint { 3, 4.5 })),
        R"({"paths":["/tmp/a b.txt"],"position":{"x":3.0,"y":4.5},"type":"drop"})");
    EXPECT_EQ(json::write_compact(drag_drop_payload(DragDropKind::Enter, paths, std::nullopt)),
        R"({"paths":["/tmp/a b.txt"],"type":"enter"})");
    EXPECT_EQ(json::write_compact(drag_drop_payload(DragDropKind::Over, paths, PhysicalPoint { 1, 2 })),
        R"({"position":{"x":1.0,"y":2.0},"type":"over"})");
    EXPECT_EQ(json::write_compact(drag_drop_payload(DragDropKind::Leave, paths, PhysicalPoint { 1, 2 })),
        R"({"type":"leave"})");
}

} // namespace
} // namespace tn::platform
