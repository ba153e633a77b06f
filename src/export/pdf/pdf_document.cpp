#include "src/export/pdf/pdf_document.h"

#include "src/export/pdf/utf8.h"

#include <zlib.h>

#include <cstdio>
#include <map>
#include <set>

namespace tn::pdf {

namespace {

std::string deflate_bytes(const std::string& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    int status = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
        static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
    if (status != Z_OK)
        return {};
    out.resize(size);
    out.shrink_to_fit(); // the bound is far above what compressed pictures need
    return out;
}

} // namespace

float mm_to_pt(float mm)
{
    return mm * 2.834646f;
}

FinishedPage finish_pdf_page(const PageOps& page)
{
    return FinishedPage { page.ops, mm_to_pt(page.width_mm), mm_to_pt(page.height_mm) };
}

std::string utf16be_hex_string(const std::string& utf8)
{
    std::string out = "<FEFF";
    char buffer[8];
    auto unit = [&](unsigned value) {
        std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFF);
        out += buffer;
    };
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = next_scalar(utf8, i);
        if (c >= 0x10000) {
            c -= 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out + ">";
}

PdfDocument::PdfDocument(std::string title)
    : m_title(std::move(title))
{
}

std::string PdfDocument::multiply_state()
{
    m_multiply = true;
    return "GS0";
}

uint32_t PdfDocument::add_image(ImageData image)
{
    m_images.push_back({ image.width, image.height, deflate_bytes(image.rgb),
        image.alpha.empty() ? std::string() : deflate_bytes(image.alpha) });
    return static_cast<uint32_t>(m_images.size() - 1);
}

void PdfDocument::add_page(const PageOps& page)
{
    m_pages.push_back(finish_pdf_page(page));
}

std::string PdfDocument::serialise() const
{
    // Object numbers: 1 catalogue, 2 page tree, 3 info, 4 resources, then
    // fonts, the graphics state, images (each with its mask), pages and contents.
    std::set<int> faces;
    for (const FinishedPage& page : m_pages) {
        for (const Op& op : page.ops) {
            if (const auto* text = std::get_if<Text>(&op))
                faces.insert(text->face);
        }
    }
    std::vector<std::string> objects(4);
    auto add = [&](std::string body) {
        objects.push_back(std::move(body));
        return static_cast<int>(objects.size());
    };
    auto stream = [](const std::string& dictionary, const std::string& data) {
        return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };

    std::string font_dict;
    for (int face : faces) {
        std::string body = std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + standard_face_name(face);
        if (face < 12)
            body += " /Encoding /WinAnsiEncoding";
        int id = add(body + " >>");
        font_dict += " /F" + std::to_string(face) + " " + std::to_string(id) + " 0 R";
    }
    std::string gstate_dict;
    if (m_multiply) {
        int id = add("<< /Type /ExtGState /BM /Multiply >>");
        gstate_dict = " /GS0 " + std::to_string(id) + " 0 R";
    }
    std::string xobject_dict;
    for (size_t i = 0; i < m_images.size(); ++i) {
        const StoredImage& image = m_images[i];
        std::string size = "/Width " + std::to_string(image.width) + " /Height " + std::to_string(image.height);
        std::string mask;
        if (!image.alpha.empty()) {
            int mask_id = add(stream("/Type /XObject /Subtype /Image " + size
                    + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                image.alpha));
            mask = " /SMask " + std::to_string(mask_id) + " 0 R";
        }
        int id = add(stream("/Type /XObject /Subtype /Image " + size
                + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode" + mask,
            image.rgb));
        xobject_dict += " /Im" + std::to_string(i) + " " + std::to_string(id) + " 0 R";
    }
    objects[3]
        = "<< /Font <<" + font_dict + " >> /ExtGState <<" + gstate_dict + " >> /XObject <<" + xobject_dict + " >> >>";

    std::string kids;
    for (const FinishedPage& page : m_pages) {
        int content = add(stream("/Filter /FlateDecode", deflate_bytes(content_stream(page.ops))));
        std::string box = "[0 0 " + pdf_number(page.width_pt) + " " + pdf_number(page.height_pt) + "]";
        int id = add("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /TrimBox " + box + " /CropBox " + box
            + " /Resources 4 0 R /Contents " + std::to_string(content) + " 0 R >>");
        kids += " " + std::to_string(id) + " 0 R";
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + " ] /Count " + std::to_string(m_pages.size()) + " >>";
    objects[2] = "<< /Title " + utf16be_hex_string(m_title) + " /Producer (Tessarine) >>";

    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t offset : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n"
        + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace tn::pdf
