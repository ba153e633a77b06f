#include "src/pdfstamp/lecture_form.h"

#include "src/pdfstamp/stamp.h"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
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

// The page's content streams decoded and joined; none gives no bytes.
Result<std::string> page_content(QPDFObjectHandle page)
{
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isNull())
        return std::string();
    bool streams = contents.isStream();
    if (contents.isArray()) {
        streams = true;
        for (int i = 0; i < contents.getArrayNItems(); ++i)
            streams = streams && contents.getArrayItem(i).isStream();
    }
    if (!streams)
        return Error("a lecture page's content can't be read");
    try {
        Pl_Buffer buffer("lecture page content");
        QPDFPageObjectHelper(page).pipeContents(&buffer);
        auto bytes = buffer.getBufferSharedPointer();
        return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
    } catch (const std::exception& error) {
        return Error(std::string("a lecture page's content can't be read: ") + error.what());
    }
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

Result<LectureForm> build_lecture_form(QPDF& document, QPDFObjectHandle page)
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
    std::string content = TRY(page_content(page));

    QPDFObjectHandle form = QPDFObjectHandle::newStream(&document);
    QPDFObjectHandle dictionary = form.getDict();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dictionary.replaceKey("/BBox", reals({ x0, y0, x1, y1 }));
    dictionary.replaceKey("/Matrix", matrix);
    dictionary.replaceKey("/Resources", resources);
    compress_stream_data(form, content);
    built.form = form;
    return built;
}

} // namespace tn::pdfstamp
