// PDF copies printed by the real headless Chromium: a slides copy has the
// lecture slides stamped as text, and both kinds keep the note's picture.

#include "print_fixture.h"
#include "src/pdf_copies/pdf_copies.h"
#include "support/week_note.h"

namespace tn::render_export::testing {
namespace {

void expect_only_the_picture(const fs::path& copy)
{
    std::string images = run_tool("pdfimages", { "-list", copy.string() });
    std::istringstream rows(images);
    std::vector<std::string> lines;
    for (std::string row; std::getline(rows, row);)
        lines.push_back(row);
    ASSERT_EQ(lines.size(), 3u) << images;
    EXPECT_NE(lines[2].find(" 40    30 "), std::string::npos) << images;
}

TEST_F(PrintRoadTest, CopiesKeepThePictureAndOnlySlidesCopiesCarryTheSlides)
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
    expect_only_the_picture(copy);

    // The plain copy: the picture without the slides.
    ASSERT_TRUE(pdf_copies::update_pdf_copy(root, note, false));
    words = run_tool("pdftotext", { copy.string(), "-" });
    EXPECT_EQ(words.find("SLIDE-ONE"), std::string::npos) << words;
    EXPECT_NE(words.find("My notes"), std::string::npos) << words;
    expect_only_the_picture(copy);
}

} // namespace
} // namespace tn::render_export::testing
