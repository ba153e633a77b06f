#include "src/pdfstamp/stamp.h"

#include "src/media/media_store.h"
#include "src/pdfstamp/lecture_form.h"
#include "src/platform/large_stack.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace tn::pdfstamp {

namespace {

// Room for the library's copying along a chain of as many objects as a form
// may reach, sanitizer frames included.
constexpr size_t kStampStack = size_t(256) << 20;

// A loaded lecture PDF. The QPDF reads its bytes lazily and the forms copied
// out of it are fetched from it when the printed document is written, so
// both live until the save.
struct LectureDocument {
    std::string bytes;
    std::unique_ptr<QPDF> pdf;
    std::vector<QPDFObjectHandle> pages;
};

std::unique_ptr<QPDF> quiet_qpdf()
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    return pdf;
}

// Fixed-point, a point as separator whatever the locale, never an exponent.
void append_fixed(std::string& out, double value, int digits)
{
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    out.append(buffer, error == std::errc() ? end : buffer);
}

Result<LectureDocument*> lecture_document(
    std::map<std::string, LectureDocument>& documents, const std::string& key, const StampLimits& limits)
{
    if (auto found = documents.find(key); found != documents.end())
        return &found->second;
    LectureDocument lecture;
    lecture.bytes = TRY(atomic::whole(media::read_media_range(key, 0, media::kToEnd)));
    lecture.pdf = quiet_qpdf();
    try {
        lecture.pdf->processMemoryFile(key.c_str(), lecture.bytes.data(), lecture.bytes.size());
    } catch (const std::exception& error) {
        return Error(std::string("read a lecture PDF: ") + error.what());
    }
    if (lecture.pdf->isEncrypted())
        return Error("a lecture PDF is encrypted");
    try {
        // The library walks the page tree recursively: measured first.
        TRY(check_page_tree(*lecture.pdf, limits.page_tree_depth));
        lecture.pages = lecture.pdf->getAllPages();
    } catch (const std::exception& error) {
        return Error(std::string("read a lecture PDF: ") + error.what());
    }
    if (lecture.pages.empty())
        return Error("a lecture PDF has no pages");
    // The map's nodes stay where they are, so the QPDF keeps its address.
    return &documents.emplace(key, std::move(lecture)).first->second;
}

bool finite_stamp(const app::Stamp& stamp)
{
    return std::isfinite(stamp.x) && std::isfinite(stamp.y) && std::isfinite(stamp.w) && std::isfinite(stamp.h)
        && std::all_of(stamp.clip.begin(), stamp.clip.end(), [](double v) { return std::isfinite(v); });
}

// The page's own Resources and their XObject dictionary, made the page's own
// direct dictionaries first: a Resources dictionary shared by several sheets
// must not see one sheet's TNS names replace another's, and a page that only
// inherits its resources keeps them.
void add_page_xobject(QPDFObjectHandle page, const std::string& name, QPDFObjectHandle form)
{
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!resources.isDictionary()) {
        auto inherited = inherited_page_attribute(page, "/Resources");
        resources = inherited && inherited->isDictionary() ? *inherited : QPDFObjectHandle::newDictionary();
    }
    if (resources.isIndirect() || !page.getKey("/Resources").isDictionary()) {
        resources = resources.shallowCopy();
        page.replaceKey("/Resources", resources);
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    xobjects.replaceKey("/" + name, form);
}

// The stamping proper; qpdf reports failures of object work by throwing,
// which the caller turns into the error.
Result<std::string> stamp_into(
    QPDF& printed, const std::string& pdf, const std::vector<app::Stamp>& stamps, const StampLimits& limits)
{
    std::vector<QPDFObjectHandle> sheets;
    try {
        printed.processMemoryFile("printed PDF", pdf.data(), pdf.size());
        sheets = printed.getAllPages();
    } catch (const std::exception& error) {
        return Error(std::string("read the printed PDF: ") + error.what());
    }

    std::map<uint64_t, std::vector<const app::Stamp*>> by_sheet;
    for (const auto& stamp : stamps)
        by_sheet[stamp.sheet].push_back(&stamp);

    std::map<std::string, LectureDocument> documents;
    std::map<std::pair<std::string, uint32_t>, LectureForm> forms;
    ContentBudget budget { limits.page_content, limits.export_content };
    for (const auto& [sheet, sheet_stamps] : by_sheet) {
        if (sheet >= sheets.size())
            return Error("no printed page " + std::to_string(sheet + 1));
        QPDFObjectHandle page = sheets[sheet];
        double top = TRY(page_box(page))[3];
        std::string operators;
        for (size_t i = 0; i < sheet_stamps.size(); ++i) {
            const app::Stamp& stamp = *sheet_stamps[i];
            if (!finite_stamp(stamp))
                return Error("a lecture page's box is not a number");
            auto known = forms.find({ stamp.key, stamp.page });
            if (known == forms.end()) {
                LectureDocument* lecture = TRY(lecture_document(documents, stamp.key, limits));
                if (stamp.page == 0 || stamp.page > lecture->pages.size())
                    return Error(stamp.key + " has no page " + std::to_string(stamp.page));
                LectureForm form
                    = TRY(build_lecture_form(printed, lecture->pages[stamp.page - 1], budget, limits.form_objects));
                known = forms.emplace(std::make_pair(stamp.key, stamp.page), form).first;
            }
            std::string name = "TNS" + std::to_string(i);
            operators += stamp_operators(stamp, top, known->second.width, known->second.height, name);
            add_page_xobject(page, name, known->second.form);
        }
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&printed, operators);
        QPDFPageObjectHelper(page).addPageContents(stream, true);
    }

    try {
        QPDFWriter writer(printed);
        writer.setOutputMemory();
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.write();
        auto bytes = writer.getBufferSharedPointer();
        return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
    } catch (const std::exception& error) {
        return Error(std::string("write the PDF: ") + error.what());
    }
}

} // namespace

std::optional<QPDFObjectHandle> inherited_page_attribute(QPDFObjectHandle page, const std::string& key)
{
    QPDFObjectHandle node = page;
    for (int examined = 0; examined < 32; ++examined) {
        if (!node.isDictionary())
            return std::nullopt;
        // A reference that names no object reads as null and ends the search.
        QPDFObjectHandle value = node.getKey(key);
        if (value.isIndirect() || !value.isNull())
            return value.isNull() ? std::nullopt : std::optional<QPDFObjectHandle>(value);
        QPDFObjectHandle parent = node.getKey("/Parent");
        if (!parent.isIndirect())
            return std::nullopt;
        node = parent;
    }
    return std::nullopt;
}

Result<std::array<double, 4>> page_box(QPDFObjectHandle page)
{
    auto box = inherited_page_attribute(page, "/CropBox");
    if (!box)
        box = inherited_page_attribute(page, "/MediaBox");
    if (!box)
        return Error("page has no MediaBox");
    if (!box->isArray())
        return Error("page box is not an array");
    std::vector<double> numbers;
    for (int i = 0; i < box->getArrayNItems(); ++i) {
        QPDFObjectHandle item = box->getArrayItem(i);
        if (item.isNumber())
            numbers.push_back(item.getNumericValue());
    }
    if (numbers.size() != 4)
        return Error("page box is not four numbers");
    return std::array<double, 4> { std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3]),
        std::max(numbers[0], numbers[2]), std::max(numbers[1], numbers[3]) };
}

std::string stamp_operators(
    const app::Stamp& stamp, double top, double form_width, double form_height, const std::string& name)
{
    const auto& clip = stamp.clip;
    std::string out = "q\n";
    append_fixed(out, clip[0] * 0.75, 3);
    out += ' ';
    append_fixed(out, top - (clip[1] + clip[3]) * 0.75, 3);
    out += ' ';
    append_fixed(out, clip[2] * 0.75, 3);
    out += ' ';
    append_fixed(out, clip[3] * 0.75, 3);
    out += " re W n\n";
    append_fixed(out, stamp.w * 0.75 / form_width, 5);
    out += " 0 0 ";
    append_fixed(out, stamp.h * 0.75 / form_height, 5);
    out += ' ';
    append_fixed(out, stamp.x * 0.75, 3);
    out += ' ';
    append_fixed(out, top - (stamp.y + stamp.h) * 0.75, 3);
    out += " cm\n/" + name + " Do\nQ\n";
    return out;
}

Result<std::string> stamp_lecture_pages(const std::string& pdf, const std::vector<app::Stamp>& stamps)
{
    return stamp_lecture_pages(pdf, stamps, StampLimits {});
}

Result<std::string> stamp_lecture_pages(
    const std::string& pdf, const std::vector<app::Stamp>& stamps, const StampLimits& limits)
{
    std::optional<Result<std::string>> result;
    // The library's copying recurses once per object of a chain, which the
    // object bound keeps within this stack whatever thread calls.
    bool ran = platform::run_on_large_stack(kStampStack, [&] {
        auto printed = quiet_qpdf();
        try {
            result.emplace(stamp_into(*printed, pdf, stamps, limits));
        } catch (const std::exception& error) {
            result.emplace(Error(error.what()));
        }
    });
    if (!ran)
        return Error("no thread for the stamping");
    return std::move(*result);
}

} // namespace tn::pdfstamp
