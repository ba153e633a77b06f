#include "src/export/pdf/pdf_document.h"

#include "src/export/pdf/deflate.h"
#include "src/export/pdf/utf8.h"

#include <zlib.h>

#include <cstdio>
#include <map>
#include <set>

namespace tn::pdf {

namespace {

// Content streams keep zlib's default level: they are small, and their
// bytes stay as they were.
std::string deflate_content(const std::string& data)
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
    auto encoded = std::make_shared<EncodedImage>();
    encoded->width = image.width;
    encoded->height = image.height;
    encoded->rgb = deflate_bytes(image.rgb);
    if (!image.alpha.empty())
        encoded->alpha = deflate_bytes(image.alpha);
    return add_encoded_image(std::move(encoded));
}

uint32_t PdfDocument::add_encoded_image(std::shared_ptr<const EncodedImage> image)
{
    m_images.push_back(std::move(image));
    return static_cast<uint32_t>(m_images.size() - 1);
}

void PdfDocument::add_page(const PageOps& page)
{
    m_pages.push_back(finish_pdf_page(page));
}

std::string PdfDocument::serialise() const
{
    return serialise_into(nullptr);
}

std::string PdfDocument::serialise_releasing_pictures()
{
    return serialise_into(&m_images);
}

std::string PdfDocument::serialise_into(std::vector<std::shared_ptr<const EncodedImage>>* release) const
{
    // Object numbers: 1 catalogue, 2 page tree, 3 info, 4 resources, then
    // fonts, the graphics state, images (each with its mask), pages and
    // contents. The numbers are given out first, so that every object can be
    // written once, in order, straight into the file's bytes.
    std::set<int> faces;
    for (const FinishedPage& page : m_pages) {
        for (const Op& op : page.ops) {
            if (const auto* text = std::get_if<Text>(&op))
                faces.insert(text->face);
        }
    }
    int next_id = 5;
    auto reference = [](int id) { return " " + std::to_string(id) + " 0 R"; };
    std::string font_dict;
    for (int face : faces)
        font_dict += " /F" + std::to_string(face) + reference(next_id++);
    std::string gstate_dict;
    if (m_multiply)
        gstate_dict = " /GS0" + reference(next_id++);
    std::string xobject_dict;
    size_t image_bytes = 0;
    for (size_t i = 0; i < m_images.size(); ++i) {
        if (!m_images[i]->alpha.empty())
            ++next_id;
        xobject_dict += " /Im" + std::to_string(i) + reference(next_id++);
        image_bytes += m_images[i]->rgb.size() + m_images[i]->alpha.size() + 256;
    }
    std::string kids;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        ++next_id; // the page's content stream
        kids += reference(next_id++);
    }
    const int object_count = next_id - 1;

    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    // The pictures are nearly all of the file.
    out.reserve(image_bytes + m_pages.size() * 2048 + 4096);
    std::vector<size_t> offsets;
    offsets.reserve(object_count);
    auto write_object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n";
        out += body;
        out += "\nendobj\n";
    };
    auto write_stream = [&](const std::string& dictionary, const std::string& data) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n";
        out += "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n";
        out += data;
        out += "\nendstream\nendobj\n";
    };

    write_object("<< /Type /Catalog /Pages 2 0 R >>");
    write_object("<< /Type /Pages /Kids [" + kids + " ] /Count " + std::to_string(m_pages.size()) + " >>");
    write_object("<< /Title " + utf16be_hex_string(m_title) + " /Producer (Tessarine) >>");
    write_object(
        "<< /Font <<" + font_dict + " >> /ExtGState <<" + gstate_dict + " >> /XObject <<" + xobject_dict + " >> >>");
    for (int face : faces) {
        std::string body = std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + standard_face_name(face);
        if (face < 12)
            body += " /Encoding /WinAnsiEncoding";
        write_object(body + " >>");
    }
    if (m_multiply)
        write_object("<< /Type /ExtGState /BM /Multiply >>");
    for (size_t i = 0; i < m_images.size(); ++i) {
        const auto& image = m_images[i];
        std::string size = "/Width " + std::to_string(image->width) + " /Height " + std::to_string(image->height);
        std::string mask;
        if (!image->alpha.empty()) {
            write_stream("/Type /XObject /Subtype /Image " + size
                    + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                image->alpha);
            mask = " /SMask " + std::to_string(offsets.size()) + " 0 R";
        }
        write_stream("/Type /XObject /Subtype /Image " + size
                + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode" + mask,
            image->rgb);
        if (release)
            (*release)[i].reset();
    }
    for (const FinishedPage& page : m_pages) {
        write_stream("/Filter /FlateDecode", deflate_content(content_stream(page.ops)));
        int content = static_cast<int>(offsets.size());
        std::string box = "[0 0 " + pdf_number(page.width_pt) + " " + pdf_number(page.height_pt) + "]";
        write_object("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /TrimBox " + box + " /CropBox " + box
            + " /Resources 4 0 R /Contents " + std::to_string(content) + " 0 R >>");
    }

    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t offset : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n"
        + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace tn::pdf
