// Lecture pages stamped into synthetic printed PDFs, read back with qpdf
// and poppler's tools.

#include "src/media/media_registry.h"
#include "src/pdfstamp/stamp.h"
#include "src/platform/process.h"
#include "support/lecture_pdf.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <fstream>
#include <memory>

namespace tn::pdfstamp {
namespace {

namespace fs = std::filesystem;
using tn::testing::lecture_pdf;
using tn::testing::LecturePage;
using tn::testing::printed_pdf;

// The numbers are pixel positions and sizes on the printed sheet, followed by the content area.
// The first test shows how they turn into points.
app::Stamp slide_stamp(uint64_t sheet, const std::string& key, uint32_t page)
{
    return app::Stamp { sheet, key, page, 40, 80, 714, 535.5, { 40, 40, 714, 1043 } };
}

// A stamped PDF held open for reading.
struct Opened {
    std::string bytes;
    std::unique_ptr<QPDF> pdf = std::make_unique<QPDF>();
    explicit Opened(std::string data)
        : bytes(std::move(data))
    {
        pdf->processMemoryFile("stamped", bytes.data(), bytes.size());
    }
    // Sheets are counted from 0 here, and at() throws if the index is past the last page.
    QPDFObjectHandle sheet(size_t index) { return pdf->getAllPages().at(index); }
    QPDFObjectHandle xobject(size_t sheet_index, const std::string& name)
    {
        return sheet(sheet_index).getKey("/Resources").getKey("/XObject").getKey(name);
    }
};

std::vector<double> numbers(QPDFObjectHandle array)
{
    std::vector<double> out;
    for (int i = 0; i < array.getArrayNItems(); ++i)
        out.push_back(array.getArrayItem(i).getNumericValue());
    return out;
}

std::string stream_text(QPDFObjectHandle stream)
{
    // qpdf_dl_generalized decodes generalized filters such as Flate, so the comparisons see the
    // plain operators.
    auto data = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

class Stamping : public ::testing::Test {
protected:
    std::string store(const std::string& pdf)
    {
        auto stored = media::store_media_bytes(pdf, "pdf");
        EXPECT_TRUE(stored) << stored.error().chain_text();
        return stored ? stored->key : std::string();
    }
    // The bytes are written to out.pdf on each call, and the file path goes last. pdftotext gets
    // "-" so it prints to standard output.
    std::string tool(const std::string& program, const std::vector<std::string>& arguments, const std::string& pdf)
    {
        fs::path file = m_folder / "out.pdf";
        std::ofstream(file, std::ios::binary) << pdf;
        std::vector<std::string> all = arguments;
        all.push_back(file.string());
        if (program == "pdftotext")
            all.push_back("-");
        auto run = platform::run_captured(program, all, "/", {});
        auto* done = std::get_if<platform::CapturedRun>(&run);
        if (!done)
            return std::string();
        // For qpdf, the exit status is put on the first line so "--check" can be judged by a
        // leading "0\n". A program that can't start yields an empty string.
        return program == "qpdf" ? std::to_string(done->status) + "\n" + done->out : done->out;
    }

    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
};

TEST_F(Stamping, ASlideBecomesAFormPaintedFirstAndClippedToTheContentArea)
{
    // Slide one carries a link annotation, so the test can show that annotations are not copied.
    std::string key = store(lecture_pdf({ { "SLIDE-ONE",
                                              "/Annots [<< /Type /Annot /Subtype /Link "
                                              "/Rect [0 0 10 10] /A << /S /URI /URI (http://x.test) >> >>]" },
        { "SLIDE-TWO" } }));
    auto stamped = stamp_lecture_pages(printed_pdf(1), { slide_stamp(0, key, 1) });
    ASSERT_TRUE(stamped) << stamped.error().text();

    Opened out(*stamped);
    QPDFObjectHandle contents = out.sheet(0).getKey("/Contents");
    // The stamp stream is first, so it is painted under the sheet's own content, which follows
    // unchanged.
    ASSERT_TRUE(contents.isArray());
    ASSERT_EQ(contents.getArrayNItems(), 2);
    // Each number is the stamp's pixel value times 0.75: 40 → 30, 714 → 535.5 and 1043 → 782.25.
    // The clip is the content area. The scale 0.74375 is 535.5 points over the slide's width of
    // 720.
    EXPECT_EQ(stream_text(contents.getArrayItem(0)),
        "q\n30.000 30.000 535.500 782.250 re W n\n0.74375 0 0 0.74375 30.000 380.625 cm\n/TNS0 Do\nQ\n");
    // The stamp stream is written without a filter.
    EXPECT_FALSE(contents.getArrayItem(0).getDict().hasKey("/Filter"));
    EXPECT_EQ(stream_text(contents.getArrayItem(1)), "0 0 1 rg 10 10 5 5 re f");
    QPDFObjectHandle form = out.xobject(0, "/TNS0");
    EXPECT_EQ(numbers(form.getDict().getKey("/BBox")), (std::vector<double> { 0, 0, 720, 540 }));
    EXPECT_EQ(numbers(form.getDict().getKey("/Matrix")), (std::vector<double> { 1, 0, 0, 1, 0, 0 }));
    // No annotation dictionary may survive anywhere in the output, not only on the sheet.
    for (auto& object : out.pdf->getAllObjects())
        EXPECT_FALSE(object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Annot")) << object.unparse();
    // Only slide 1 travelled: the pages of the lecture, and slide 2, did not.
    EXPECT_EQ(out.pdf->getAllPages().size(), 1u);
    // pdftotext sees only slide one's text. Slide two's content did not travel.
    std::string words = tool("pdftotext", {}, *stamped);
    EXPECT_NE(words.find("SLIDE-ONE"), std::string::npos) << words;
    EXPECT_EQ(words.find("SLIDE-TWO"), std::string::npos) << words;
    EXPECT_NE(tool("pdffonts", {}, *stamped).find("Helvetica"), std::string::npos);
}

TEST_F(Stamping, OneFormPerSlideWhateverTheNumberOfStampsAndSheets)
{
    std::string first = store(lecture_pdf({ { "SLIDE-ONE" }, { "SLIDE-TWO" } }));
    std::string second = store(lecture_pdf({ { "OTHER-ONE" } }));
    // Four stamps use three slides. Two are the same slide on sheet 0, one is that slide again on
    // sheet 1, and one is a slide from the second lecture.
    auto stamped = stamp_lecture_pages(printed_pdf(2),
        { slide_stamp(0, first, 1), slide_stamp(0, first, 1), slide_stamp(1, first, 1), slide_stamp(1, second, 1) });
    ASSERT_TRUE(stamped) << stamped.error().text();

    Opened out(*stamped);
    // Form names are counted per sheet in stamp order, but the form object is shared wherever the
    // same slide appears.
    QPDFObjGen slide = out.xobject(0, "/TNS0").getObjGen();
    EXPECT_EQ(out.xobject(0, "/TNS1").getObjGen(), slide);
    EXPECT_EQ(out.xobject(1, "/TNS0").getObjGen(), slide);
    EXPECT_NE(out.xobject(1, "/TNS1").getObjGen(), slide);
    std::string first_sheet = stream_text(out.sheet(0).getKey("/Contents").getArrayItem(0));
    EXPECT_NE(first_sheet.find("/TNS0 Do"), std::string::npos);
    EXPECT_NE(first_sheet.find("/TNS1 Do"), std::string::npos);
    std::string words = tool("pdftotext", {}, *stamped);
    EXPECT_NE(words.find("OTHER-ONE"), std::string::npos) << words;
    // qpdf --check must exit with 0. The failure message runs the check again to show its output.
    EXPECT_EQ(tool("qpdf", { "--check" }, *stamped).rfind("0\n", 0), 0u) << tool("qpdf", { "--check" }, *stamped);
}

struct PageShape {
    const char* name;
    std::string extra;
    std::string media_box;
    std::vector<double> bbox;
    std::vector<double> matrix;
    // The scales of a 720 × 540 px stamp.
    const char* scales;
};

TEST_F(Stamping, RotationAndBoxesShapeTheForm)
{
    // A 720 × 540 px stamp is 540 × 405 points, and each axis is scaled on its own to fill it.
    // With a turn of 90 the form stands 540 wide and 720 tall, so 540/540 = 1 and 405/720 =
    // 0.5625. A 612 × 792 box gives 540/612 and 405/792. A 740 × 560 crop box gives 540/740 and
    // 405/560. A rotation of 450 counts as 90, while 90.0 is not an integer and leaves the page
    // unturned.
    const std::vector<PageShape> shapes = {
        { "rotate 90", "/Rotate 90", "[0 0 720 540]", { 0, 0, 720, 540 }, { 0, -1, 1, 0, 0, 720 },
            "1.00000 0 0 0.56250" },
        { "rotate -90", "/Rotate -90", "[0 0 720 540]", { 0, 0, 720, 540 }, { 0, 1, -1, 0, 540, 0 },
            "1.00000 0 0 0.56250" },
        { "rotate 450", "/Rotate 450", "[0 0 720 540]", { 0, 0, 720, 540 }, { 0, -1, 1, 0, 0, 720 },
            "1.00000 0 0 0.56250" },
        { "rotate 180", "/Rotate 180", "[0 0 720 540]", { 0, 0, 720, 540 }, { -1, 0, 0, -1, 720, 540 },
            "0.75000 0 0 0.75000" },
        { "rotate 90.0", "/Rotate 90.0", "[0 0 720 540]", { 0, 0, 720, 540 }, { 1, 0, 0, 1, 0, 0 },
            "0.75000 0 0 0.75000" },
        { "box written backwards", "", "[612 792 0 0]", { 0, 0, 612, 792 }, { 1, 0, 0, 1, 0, 0 },
            "0.88235 0 0 0.51136" },
        { "crop box beyond the media box", "/CropBox [-10 -20 730 540]", "[0 0 720 540]", { -10, -20, 730, 540 },
            { 1, 0, 0, 1, 10, 20 }, "0.72973 0 0 0.72321" },
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::string key = store(lecture_pdf({ { "SLIDE-ONE", shape.extra } }, "", shape.media_box));
        // The content area covers the whole sheet, and the stamp size is exactly the 720 × 540
        // slide.
        app::Stamp stamp { 0, key, 1, 0, 0, 720, 540, { 0, 0, 794, 1123 } };
        auto stamped = stamp_lecture_pages(printed_pdf(1), { stamp });
        ASSERT_TRUE(stamped) << stamped.error().text();
        Opened out(*stamped);
        QPDFObjectHandle form = out.xobject(0, "/TNS0");
        // The form's box is the crop box when there is one, and a box written backwards is put in
        // order. The matrix then moves the box's corner to the origin, or turns the page.
        EXPECT_EQ(numbers(form.getDict().getKey("/BBox")), shape.bbox);
        EXPECT_EQ(numbers(form.getDict().getKey("/Matrix")), shape.matrix);
        EXPECT_NE(stream_text(out.sheet(0).getKey("/Contents").getArrayItem(0)).find(shape.scales), std::string::npos)
            << stream_text(out.sheet(0).getKey("/Contents").getArrayItem(0));
    }
}

// A page under `depth` page-tree nodes, only the topmost holding the MediaBox.
std::string deep_tree(size_t depth)
{
    // Object number n sits at index n − 1. Each node therefore points to the next object as its
    // kid and to the one before as its parent. With a depth of 2 this gives: 1 catalog, 2 the top
    // node with the MediaBox, 3 a node, 4 the page and 5 its content.
    std::vector<std::string> objects { "<< /Type /Catalog /Pages 2 0 R >>" };
    for (size_t level = 0; level < depth; ++level) {
        // objects.size() + 2 is the number of the object pushed next.
        std::string node = "<< /Type /Pages /Count 1 /Kids [" + std::to_string(objects.size() + 2) + " 0 R]";
        if (level == 0)
            node += " /MediaBox [0 0 720 540]";
        else
            node += " /Parent " + std::to_string(objects.size()) + " 0 R";
        objects.push_back(node + " >>");
    }
    // Here objects.size() is the number of the last node, and objects.size() + 2 is the stream
    // that follows the page.
    objects.push_back("<< /Type /Page /Parent " + std::to_string(objects.size()) + " 0 R /Contents "
        + std::to_string(objects.size() + 2) + " 0 R >>");
    objects.push_back(tn::testing::pdf_stream("", "0 0 1 rg 0 0 10 10 re f"));
    return tn::testing::assemble_pdf(objects);
}

TEST_F(Stamping, InheritedAttributesAreFoundUpToThirtyOneLevelsUp)
{
    // The MediaBox sits on the topmost node, so a depth of 31 puts it 31 levels above the page and
    // 32 puts it one level further.
    std::string within = store(deep_tree(31));
    std::string beyond = store(deep_tree(32));
    EXPECT_TRUE(stamp_lecture_pages(printed_pdf(1), { slide_stamp(0, within, 1) }));
    auto refused = stamp_lecture_pages(printed_pdf(1), { slide_stamp(0, beyond, 1) });
    ASSERT_FALSE(refused);
    // Past the limit, the lookup reports a missing box rather than a depth error.
    EXPECT_EQ(refused.error().text(), "page has no MediaBox");
}

TEST_F(Stamping, ResourcesHeldInlineByAnAncestorTravelWithTheForm)
{
    LecturePage page { "SLIDE-ONE", "", "" };
    // The font is defined only in the ancestor's inline resources. The form's own resources must
    // still name it as a dictionary.
    std::string key = store(lecture_pdf({ page }, "/Resources << /Font << /F1 3 0 R >> >>"));
    auto stamped = stamp_lecture_pages(printed_pdf(1), { slide_stamp(0, key, 1) });
    ASSERT_TRUE(stamped) << stamped.error().text();
    Opened out(*stamped);
    QPDFObjectHandle resources = out.xobject(0, "/TNS0").getDict().getKey("/Resources");
    EXPECT_TRUE(resources.getKey("/Font").getKey("/F1").isDictionary()) << resources.unparse();
    EXPECT_NE(tool("pdftotext", {}, *stamped).find("SLIDE-ONE"), std::string::npos);
}

TEST_F(Stamping, FailuresReturnNoBytesAndSayWhy)
{
    std::string key = store(tn::testing::two_slide_lecture());
    // A crop box of three numbers.
    std::string bad_box = store(lecture_pdf({ { "SLIDE-ONE", "/CropBox [0 0 720]" } }));
    // The content claims Flate compression but holds plain text.
    std::string bad_content = store(tn::testing::assemble_pdf(
        { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 720 540] >>",
            "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
            tn::testing::pdf_stream("/Filter /FlateDecode", "not deflated at all") }));
    // The page's resources point at object 99, which does not exist.
    std::string bad_resources = store(lecture_pdf({ { "SLIDE-ONE", "", "/Resources 99 0 R" } }));
    std::string no_pages = store(
        tn::testing::assemble_pdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>" }));
    struct Case {
        const char* name;
        std::string printed;
        app::Stamp stamp;
        std::string error;
        // Set where the message ends in text that comes from the PDF library. Only its start is
        // compared.
        bool prefix_only;
    };
    const std::vector<Case> cases = {
        { "sheet beyond the print", printed_pdf(2), slide_stamp(5, key, 1), "no printed page 6", false },
        { "page beyond the lecture", printed_pdf(1), slide_stamp(0, key, 3), key + " has no page 3", false },
        { "page 0", printed_pdf(1), slide_stamp(0, key, 0), key + " has no page 0", false },
        { "printed bytes not a PDF", "hello", slide_stamp(0, key, 1), "read the printed PDF: ", true },
        { "unknown key", printed_pdf(1), slide_stamp(0, "media/0123456789abcdef.pdf", 1),
            "media-missing: media/0123456789abcdef.pdf", false },
        { "crop box of three numbers", printed_pdf(1), slide_stamp(0, bad_box, 1), "page box is not four numbers",
            false },
        { "content that does not decode", printed_pdf(1), slide_stamp(0, bad_content, 1),
            "a lecture page's content can't be read", true },
        { "resources that name nothing", printed_pdf(1), slide_stamp(0, bad_resources, 1),
            "a lecture page's resources can't be read", false },
        { "lecture without pages", printed_pdf(1), slide_stamp(0, no_pages, 1), "a lecture PDF has no pages", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stamped = stamp_lecture_pages(c.printed, { c.stamp });
        ASSERT_FALSE(stamped);
        if (c.prefix_only)
            EXPECT_EQ(stamped.error().text().rfind(c.error, 0), 0u) << stamped.error().text();
        else
            EXPECT_EQ(stamped.error().text(), c.error);
    }
}

TEST_F(Stamping, AnEncryptedLectureIsRefused)
{
    fs::path plain = m_folder / "plain.pdf";
    fs::path locked = m_folder / "locked.pdf";
    std::ofstream(plain, std::ios::binary) << tn::testing::two_slide_lecture();
    // The user password is empty and the owner password is "owner", with 256-bit keys. The file
    // opens without a password and is still refused.
    auto run = platform::run_captured(
        "qpdf", { "--encrypt", "", "owner", "256", "--", plain.string(), locked.string() }, "/", {});
    // Only a started run is required. The non-empty output file below shows that qpdf wrote it.
    ASSERT_TRUE(std::holds_alternative<platform::CapturedRun>(run));
    std::ifstream in(locked, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    auto stamped = stamp_lecture_pages(printed_pdf(1), { slide_stamp(0, store(bytes), 1) });
    ASSERT_FALSE(stamped);
    EXPECT_EQ(stamped.error().text(), "a lecture PDF is encrypted");
}

} // namespace
} // namespace tn::pdfstamp
