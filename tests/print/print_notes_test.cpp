// Which lecture PDFs are copied into the printed PDF, and the job document.

#include "records/json/reader.h"
#include "src/render_export/print_notes.h"

#include <gtest/gtest.h>

namespace tn::render_export {
namespace {

// Each candidate is a 100 by 100 box: id, x, y, width, height, z and whether it is blocked.
// Anything that overlaps a blocked box at a higher z is not stamped, and this spreads up a chain:
// b at 120 overlaps a (50 to 150) but not m (0 to 100), and is still excluded. A box that only
// shares an edge, like a starting at x 100 where m ends, does not overlap. Boxes below or at the
// same z stay stamped.
TEST(StampableIds, MaskedObjectsAndWhatLiesAboveThemArePrintedAsPictures)
{
    auto box = [](std::string id, double x, double y, int32_t z, bool blocked = false) {
        return StampCandidate { std::move(id), x, y, 100, 100, z, blocked };
    };
    struct Case {
        const char* what;
        std::vector<StampCandidate> candidates;
        std::vector<std::string> stamped;
    };
    for (const Case& c : std::initializer_list<Case> {
             { "a chain above a masked one", { box("m", 0, 0, 1, true), box("a", 50, 50, 2), box("b", 120, 120, 3) },
                 {} },
             { "touching along an edge", { box("m", 0, 0, 1, true), box("a", 100, 0, 2) }, { "a" } },
             { "below or at the same z", { box("a", 0, 0, 0), box("m", 50, 50, 1, true), box("s", 20, 20, 1) },
                 { "a", "s" } },
         })
        EXPECT_EQ(stampable_ids(c.candidates), c.stamped) << c.what;
}

// The page reads members in this order: stampIds, pageNumbers, exportDate (false when not set),
// date, notes. An empty id list is written as [], no member appears as "title":null, and no
// pdfSlots member is written when none is given.
TEST(PrintJobDocument, MembersInTheOrderThePageReads)
{
    PrintJobFile file;
    file.stamp_ids = { "p1" };
    file.page_numbers = true;
    file.date = "2026-03-07";
    app::PrintJob note;
    note.payload.title = "Week";
    note.sheet = { 794, 1123, 40 };
    note.pages.push_back(app::PrintPage {
        0, 0, 714, 1043, 1, 0, 0, false, std::vector<std::string> {}, std::nullopt, std::nullopt, 0, 1, 1 });
    file.notes.push_back(note);
    std::string text = write_print_job_file(file);
    EXPECT_TRUE(text.starts_with(R"({"stampIds":["p1"],"pageNumbers":true,"exportDate":false,"date":"2026-03-07",)"
                                 R"("notes":[{"payload":)"))
        << text;
    EXPECT_NE(text.find(R"("ids":[],)"), std::string::npos) << text;
    EXPECT_EQ(text.find(R"("title":null)"), std::string::npos) << text;
    EXPECT_EQ(text.find("pdfSlots"), std::string::npos) << text;
    EXPECT_TRUE(json::parse(text)) << text;
}

} // namespace
} // namespace tn::render_export
