#include "src/pdfstamp/lecture_form.h"

#include "src/pdfstamp/stamp.h"

#include <qpdf/Pipeline.hh>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace tn::pdfstamp {

namespace {

// Single precision, as the form's numbers are stored; never a negative zero.
QPDFObjectHandle real(double value)
{
    double single = static_cast<double>(static_cast<float>(value));
    return QPDFObjectHandle::newReal(single == 0 ? 0.0 : single, 0, true);
}

QPDFObjectHandle reals(std::initializer_list<double> values)
{
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    for (double value : values)
        array.appendItem(real(value));
    return array;
}

// The Resources of the page or of its nearest ancestor holding them: an
// inline dictionary copied, a reference kept as a reference; an empty
// dictionary when no node of the tree has any.
Result<QPDFObjectHandle> form_resources(QPDFObjectHandle page)
{
    QPDFObjectHandle node = page;
    for (int examined = 0; examined < 32 && node.isDictionary(); ++examined) {
        // A reference naming no object reads as null: that is a failure, not "no resources".
        QPDFObjectHandle resources = node.getKey("/Resources");
        if (resources.isIndirect() || !resources.isNull()) {
            if (!resources.isDictionary())
                return Error("a lecture page's resources can't be read");
            return resources.isIndirect() ? resources : resources.shallowCopy();
        }
        QPDFObjectHandle parent = node.getKey("/Parent");
        if (!parent.isIndirect())
            break;
        node = parent;
    }
    return QPDFObjectHandle::newDictionary();
}

// A lecture object taken into the printed document: what it references
// copied with it, numbered anew there. Only direct structure is walked here,
// whose nesting the library's parser bounds; the references are the
// library's copying, whose reach the caller has bounded.
QPDFObjectHandle import_into(QPDF& target, QPDFObjectHandle item)
{
    if (item.isIndirect())
        return target.copyForeignObject(item);
    if (item.isArray()) {
        QPDFObjectHandle array = QPDFObjectHandle::newArray();
        for (int i = 0; i < item.getArrayNItems(); ++i)
            array.appendItem(import_into(target, item.getArrayItem(i)));
        return array;
    }
    if (item.isDictionary()) {
        QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
        for (const auto& key : item.getKeys())
            dictionary.replaceKey(key, import_into(target, item.getKey(key)));
        return dictionary;
    }
    return item.shallowCopy();
}

// Collects decoded content up to the budget, and stops the decoding past it
// so that a small stream that inflates to gigabytes costs no more than that.
class CappedContent final : public Pipeline {
public:
    explicit CappedContent(const ContentBudget& budget)
        : Pipeline("lecture page content", nullptr)
        , m_limit(std::min(budget.page, budget.left))
        , m_page_bound(budget.page <= budget.left)
    {
    }
    void write(unsigned char const* data, size_t length) override
    {
        if (m_over || length > m_limit - bytes.size()) {
            m_over = true;
            throw std::length_error("content over its bound");
        }
        bytes.append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override { }
    // Why the content was refused, when it was.
    std::optional<std::string> refusal() const
    {
        if (!m_over)
            return std::nullopt;
        return m_page_bound ? "a lecture page's content is too large" : "the lecture pages' content is too large";
    }
    std::string bytes;

private:
    uint64_t m_limit;
    bool m_page_bound;
    bool m_over = false;
};

// The page's content streams decoded and joined (a line end between two
// when the first has none at its end); none gives no bytes. Each stream is
// decoded straight into the capped collector: the library's own joining
// would first hold all of a page's decoded content, whatever its size.
Result<std::string> page_content(QPDFObjectHandle page, ContentBudget& budget)
{
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isNull())
        return std::string();
    std::vector<QPDFObjectHandle> streams;
    if (contents.isArray()) {
        for (int i = 0; i < contents.getArrayNItems(); ++i)
            streams.push_back(contents.getArrayItem(i));
    } else {
        streams.push_back(contents);
    }
    if (!std::all_of(streams.begin(), streams.end(), [](QPDFObjectHandle& s) { return s.isStream(); }))
        return Error("a lecture page's content can't be read");
    CappedContent content(budget);
    std::string failure;
    try {
        for (auto& stream : streams) {
            if (!content.bytes.empty() && content.bytes.back() != '\n')
                content.write(reinterpret_cast<const unsigned char*>("\n"), 1);
            // Quiet, and no second attempt without the filters: a failure is an error here.
            if (!stream.pipeStreamData(&content, 0, qpdf_dl_specialized, true, false)) {
                failure = "a lecture page's content can't be read";
                break;
            }
        }
    } catch (const std::exception& error) {
        failure = std::string("a lecture page's content can't be read: ") + error.what();
    }
    // The library may report the bound's exception as a decoding failure.
    if (auto refused = content.refusal())
        return Error(*refused);
    if (!failure.empty())
        return Error(failure);
    budget.left -= content.bytes.size();
    return std::move(content.bytes);
}

} // namespace

void compress_stream_data(QPDFObjectHandle stream, const std::string& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(size, '\0');
    int status = compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
        static_cast<uLong>(bytes.size()), 9);
    if (status == Z_OK && size + 19 < bytes.size()) {
        packed.resize(size);
        stream.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    } else {
        stream.replaceStreamData(bytes, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
}

Result<LectureForm> build_lecture_form(QPDF& target, QPDFObjectHandle page, ContentBudget& budget, size_t max_objects)
{
    auto [x0, y0, x1, y1] = TRY(page_box(page));
    double w = x1 - x0;
    double h = y1 - y0;
    int rotation = 0;
    if (auto rotate = inherited_page_attribute(page, "/Rotate"); rotate && rotate->isInteger()) {
        long long turned = rotate->getIntValue() % 360;
        rotation = static_cast<int>(turned < 0 ? turned + 360 : turned);
    }
    QPDFObjectHandle matrix;
    LectureForm built;
    switch (rotation) {
    case 90:
        matrix = reals({ 0, -1, 1, 0, -y0, x1 });
        built.width = h, built.height = w;
        break;
    case 180:
        matrix = reals({ -1, 0, 0, -1, x1, y1 });
        built.width = w, built.height = h;
        break;
    case 270:
        matrix = reals({ 0, 1, -1, 0, y1, -x0 });
        built.width = h, built.height = w;
        break;
    default:
        matrix = reals({ 1, 0, 0, 1, -x0, -y0 });
        built.width = w, built.height = h;
    }
    if (!(built.width > 0) || !(built.height > 0) || !std::isfinite(built.width) || !std::isfinite(built.height))
        return Error("a lecture page has no size");

    QPDFObjectHandle resources = TRY(form_resources(page));
    TRY(check_form_reach(resources, max_objects));
    std::string content = TRY(page_content(page, budget));

    QPDFObjectHandle form = QPDFObjectHandle::newStream(&target);
    QPDFObjectHandle dictionary = form.getDict();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dictionary.replaceKey("/BBox", reals({ x0, y0, x1, y1 }));
    dictionary.replaceKey("/Matrix", matrix);
    dictionary.replaceKey("/Resources", import_into(target, resources));
    compress_stream_data(form, content);
    built.form = form;
    return built;
}

} // namespace tn::pdfstamp
