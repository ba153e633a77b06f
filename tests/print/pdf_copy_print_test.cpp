// A slides copy printed by the real headless Chromium: the lecture slides
// stamped as text, the note's own picture the only image.

#include "print_fixture.h"
#include "src/pdf_copies/pdf_copies.h"
#include "support/week_note.h"

namespace tn::render_export::testing {
namespace {

TEST_F(PrintRoadTest, ASlidesCopyCarriesTheSlidesAsTextAndOnlyThePictureAsAnImage)
{
    fs::path root = m_folder / "root";
    fs::path note = root / "sub" / "Week 1.note";
    tn::testing::write_week_note(note, tn::testing::two_slide_lecture(), true);
    ::testing::internal::CaptureStderr();
    auto copied = pdf_copies::update_pdf_copy(root, note, true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(copied) << copied.error().text();

    fs::path copy = root / "_PDF" / "sub" / "Week 1.pdf";
    std::string words = run_tool("pdftotext", { copy.string(), "-" });
    EXPECT_NE(words.find("SLIDE-ONE"), std::string::npos) << words;
    EXPECT_NE(words.find("My notes"), std::string::npos) << words;
    std::string images = run_tool("pdfimages", { "-list", copy.string() });
    std::istringstream rows(images);
    std::vector<std::string> lines;
    for (std::string row; std::getline(rows, row);)
        lines.push_back(row);
    ASSERT_EQ(lines.size(), 3u) << images;
    EXPECT_NE(lines[2].find(" 40    30 "), std::string::npos) << images;
}

} // namespace
} // namespace tn::render_export::testing
