// Text in the native PDF, read back the way a reader sees it (poppler's
// words, pdffonts' list of fonts, qpdf's check): bold words measured in bold so no word
// runs into the next, and characters the standard faces lack drawn from a
// system font embedded as a subset instead of "?".

#include "export_fixture.h"
#include "src/export/export_pdf.h"
#include "src/export/text_layout.h"
#include "src/export/text_runs.h"
#include "src/platform/installed.h"
#include "src/platform/system_fonts.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-page.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace tn::exporting {
namespace {

using testing::document_from;
using testing::text_json;

// One line of pdffonts: the font's name, its type and whether it is
// embedded and a subset.
struct FontLine {
    std::string name;
    std::string type;
    bool embedded = false;
    bool subset = false;
};

// Everything read back from the first page: its whole text, poppler's word boxes, and the file's
// font list.
struct ReadBack {
    std::string text;
    std::vector<poppler::text_box> words;
    std::vector<FontLine> fonts;
};

// pdffonts, run as its own program: poppler keeps some of its font look-up
// for the life of a process.
std::vector<FontLine> pdffonts(const std::filesystem::path& file)
{
    std::vector<FontLine> fonts;
    std::string command = "pdffonts '" + file.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    // An empty list is returned when the command cannot be started.
    if (!pipe)
        return fonts;
    char buffer[512];
    std::vector<std::string> lines;
    // A line longer than the buffer arrives in pieces; pieces too short for the columns are
    // skipped below.
    while (std::fgets(buffer, sizeof buffer, pipe))
        lines.emplace_back(buffer);
    pclose(pipe);
    // name (37 columns), type (18), encoding (17), emb, sub, uni, object.
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.size() < 79)
            continue;
        auto trimmed = [](std::string text) {
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            return text;
        };
        fonts.push_back({ trimmed(line.substr(0, 36)), trimmed(line.substr(37, 17)), line.substr(72, 3) == "yes",
            line.substr(76, 3) == "yes" });
    }
    return fonts;
}

ReadBack read_back(const std::filesystem::path& file)
{
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(file.string()));
    EXPECT_TRUE(pdf) << file;
    ReadBack out;
    // A file poppler cannot load records a failure and gives an empty ReadBack, so the later
    // checks fail instead of crashing.
    if (!pdf)
        return out;
    std::unique_ptr<poppler::page> page(pdf->create_page(0));
    poppler::byte_array utf8 = page->text().to_utf8();
    out.text.assign(utf8.begin(), utf8.end());
    out.words = page->text_list();
    out.fonts = pdffonts(file);
    return out;
}

std::string word_text(const poppler::text_box& box)
{
    poppler::byte_array utf8 = box.text().to_utf8();
    return std::string(utf8.begin(), utf8.end());
}

int qpdf_check(const std::filesystem::path& file)
{
    std::string command = "qpdf --check '" + file.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str());
}

std::filesystem::path export_runs(const tn::testing::TempFolder& folder, const std::string& runs)
{
    // One text object at 40, 40, 600 wide, holding the given runs; the file name is fixed, so each
    // call overwrites the previous file.
    NoteContents note { document_from(text_json("t", 40, 40, 600, runs)), {} };
    std::filesystem::path file = folder / "note.pdf";
    // The header is an empty string, not none, so no title is drawn and the page holds only the
    // runs' text.
    EXPECT_TRUE(export_pdf({ { &note, "", std::string() } }, file, false, false).is_ok());
    return file;
}

// Words on one line, left to right, never reach into the next one.
void expect_no_overlap(const std::vector<poppler::text_box>& words)
{
    for (size_t i = 1; i < words.size(); ++i) {
        const poppler::rectf& a = words[i - 1].bbox();
        const poppler::rectf& b = words[i].bbox();
        // Bottoms more than 1 pt apart mean the next word starts a new line, where no overlap
        // check applies.
        if (std::abs(a.bottom() - b.bottom()) > 1)
            continue; // a new line
        // A word's right edge may pass the next word's left edge by at most 0.01 pt.
        EXPECT_LE(a.right(), b.left() + 0.01)
            << "\"" << word_text(words[i - 1]) << "\" runs into \"" << word_text(words[i]) << "\"";
    }
}

TEST(ExportText, BoldWordsAreMeasuredInBoldAndNoWordRunsIntoTheNext)
{
    tn::testing::TempFolder folder;
    // The second case mixes bold italic, a regular run of wide letters and a bold Times New Roman
    // word, so widths of several faces are checked.
    for (const char* runs : {
             R"({"text":"Mitochondria","b":true},{"text":" produce ATP, the energy of the cell."})",
             R"({"text":"Wallwork ","b":true,"i":true},{"text":"mmmm WWWW "},{"text":"Mitochondria","b":true,)"
             R"("font":"Times New Roman"},{"text":" produce","font":"Times New Roman"})",
         }) {
        std::filesystem::path file = export_runs(folder, runs);
        ReadBack pdf = read_back(file);
        EXPECT_EQ(qpdf_check(file), 0);
        expect_no_overlap(pdf.words);
        // Were a bold word laid out with regular widths, the next word would sit too close and the
        // reader would join the two into one word.
        EXPECT_EQ(pdf.text.find("Mitochondriaproduce"), std::string::npos) << pdf.text;
    }
    ReadBack first = read_back(export_runs(folder, R"({"text":"Mitochondria","b":true},{"text":" produce ATP"})"));
    // At least three words: "Mitochondria", "produce" and "ATP".
    ASSERT_GE(first.words.size(), 3u);
    EXPECT_EQ(word_text(first.words[0]), "Mitochondria");
    EXPECT_EQ(word_text(first.words[1]), "produce");
}

TEST(ExportText, CharactersBeyondTheStandardFacesAreEmbeddedAsASubset)
{
    tn::testing::TempFolder folder;
    // The Latin letters stay in the standard face, while Greek and Chinese letters need system
    // fonts, in regular and, for the second run, in bold.
    std::filesystem::path file
        = export_runs(folder, R"({"text":"Grüße Δσ 微积分 "},{"text":"微积分 Ωmega","b":true},{"text":" end"})");
    EXPECT_EQ(qpdf_check(file), 0);
    ReadBack pdf = read_back(file);
    EXPECT_NE(pdf.text.find("Grüße Δσ 微积分 微积分 Ωmega end"), std::string::npos) << pdf.text;
    // No character may fall back to "?".
    EXPECT_EQ(pdf.text.find('?'), std::string::npos) << pdf.text;
    expect_no_overlap(pdf.words);

    std::set<std::string> embedded_subsets;
    bool standard = false;
    for (const FontLine& font : pdf.fonts) {
        // Only the part after the tag and '+' is kept, so regular and bold subsets count as
        // separate faces by their own names.
        if (font.embedded && font.subset)
            embedded_subsets.insert(font.name.substr(font.name.find('+') + 1));
        // The standard Helvetica must appear without being embedded.
        standard |= font.name == "Helvetica" && !font.embedded;
        if (font.embedded) {
            // The subset tag is six characters long, so '+' sits at index 6.
            EXPECT_EQ(font.name.find('+'), 6u) << font.name << " is a subset with its tag";
        }
    }
    EXPECT_TRUE(standard) << "the Latin text keeps the standard face";
    // The regular and bold runs must each bring at least one embedded subset from the system's
    // fonts.
    EXPECT_GE(embedded_subsets.size(), 2u) << "regular and bold faces of the system fonts";
}

// A computer whose fonts answer for the characters as a test says.
class ListedFonts final : public platform::SystemFonts {
public:
    explicit ListedFonts(std::map<char32_t, platform::FontFace> faces)
        : m_faces(std::move(faces))
    {
    }
    std::optional<platform::FontFace> face_for(char32_t c, const platform::FontWish&) const override
    {
        auto found = m_faces.find(c);
        // Characters missing from the map get no face.
        return found == m_faces.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::map<char32_t, platform::FontFace> m_faces;
};

TEST(ExportText, TrueTypeAndCffProgramsBothEmbedAndUnknownCharactersStayQuestionMarks)
{
    platform::FontFace truetype { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0 };
    platform::FontFace cff { "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0 };
    // 'Δ' maps to a TrueType file and '微' to a font collection, while '分' points at a file that
    // does not exist and '☃' is not listed, so both must print "?".
    platform::ScopedInstall<platform::SystemFonts> fonts(
        std::make_shared<ListedFonts>(std::map<char32_t, platform::FontFace> {
            { U'Δ', truetype }, { U'微', cff }, { U'分', { "/no/such/font.ttf", 0 } } }));
    tn::testing::TempFolder folder;
    std::filesystem::path file = export_runs(folder, R"({"text":"aΔb 微 分 ☃"})");
    EXPECT_EQ(qpdf_check(file), 0);
    ReadBack pdf = read_back(file);
    EXPECT_NE(pdf.text.find("aΔb 微 ? ?"), std::string::npos)
        << "an unreadable font and a character no font has print \"?\": " << pdf.text;
    std::map<std::string, std::string> types;
    for (const FontLine& font : pdf.fonts) {
        if (font.embedded)
            types[font.type] = font.name;
    }
    // Embedded fonts are keyed by pdffonts' type, so two entries mean the TrueType and the CFF
    // program each show up as their own kind.
    EXPECT_EQ(types.size(), 2u);
    EXPECT_NE(types["CID TrueType"].find("DejaVuSans"), std::string::npos);
    EXPECT_NE(types["CID Type 0C"].find("NotoSansCJK"), std::string::npos) << "a CID-keyed CFF program, bare";

    // The measure the layout uses is the advance the PDF draws with.
    TextStyle sans;
    // A string's width is the sum of its characters' widths, whichever face each comes from.
    double mixed = measured_text_width("aΔb", sans, 12);
    EXPECT_DOUBLE_EQ(mixed,
        measured_text_width("a", sans, 12) + measured_text_width("Δ", sans, 12) + measured_text_width("b", sans, 12));
    // 12 × 0.556 × 4/3 = 8.896: 'a' is this wide in bold as in regular, while bold 'r' gives 12 ×
    // 0.389 × 4/3 = 6.224.
    EXPECT_NEAR(measured_text_width("a", sans, 12), 12 * 0.556 * 4 / 3, 1e-9) << "Helvetica's own width";
    EXPECT_NEAR(measured_text_width("a", { FontClass::Sans, true, false }, 12), 12 * 0.556 * 4 / 3, 1e-9);
    EXPECT_NEAR(measured_text_width("r", { FontClass::Sans, true, false }, 12), 12 * 0.389 * 4 / 3, 1e-9)
        << "bold r is wider than regular r (0.333)";
}

} // namespace
} // namespace tn::exporting
