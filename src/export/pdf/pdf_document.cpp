/*
 * Builds a PDF file in memory from pages of content operations, images and embedded font subsets.
 * PdfDocument collects pages, already converted to points, and images deflated as they are added.
 * serialise_into then gathers the glyphs used per font, cuts each font down, and falls back to
 * Helvetica text for fonts that fail. It numbers every object before writing, because write_object
 * and write_stream take the next number in write order. The write order must therefore match the
 * numbering exactly. Offsets recorded during writing produce the cross-reference table and
 * trailer.
 */
#include "src/export/pdf/pdf_document.h"

#include "src/export/pdf/deflate.h"
#include "src/export/pdf/font_program.h"
#include "src/export/pdf/utf8.h"

#include <zlib.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <set>

namespace tn::pdf {

namespace {

// Content streams keep zlib's default level: they are small, and their
// bytes stay as they were.
std::string deflate_content(const std::string& data)
{
    // compressBound gives a size that compress2 cannot exceed; size is then updated to the real
    // compressed length.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    int status = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
        static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
    // On a zlib failure the content stream is written empty, with length 0.
    if (status != Z_OK)
        return {};
    out.resize(size);
    out.shrink_to_fit(); // the bound is far above what compressed pictures need
    return out;
}

std::string hex4(uint32_t value)
{
    // Only the low 16 bits are printed, as four uppercase hex digits.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFF);
    return buffer;
}

// A font of the document with the glyphs its pages show and the character
// each glyph stands for.
struct UsedFont {
    // Shared with the GlyphText ops; its address is the key used to find the font again.
    std::shared_ptr<const FontProgram> program;
    // Keyed by glyph number, so each glyph is listed once with the first character seen for it.
    std::map<uint32_t, char32_t> glyphs;
};

// Six capital letters naming a subset, from the face and its glyphs.
std::string subset_tag(const UsedFont& font)
{
    // A 64-bit FNV-1a hash, so the same face with the same glyph set always gives the same tag.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    for (char c : font.program->name())
        mix(static_cast<unsigned char>(c));
    for (const auto& [glyph, c] : font.glyphs)
        mix(glyph);
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        // The hash is read as base-26 digits, least significant first, each mapped to A to Z.
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

std::string to_unicode_cmap(const std::map<uint32_t, char32_t>& codes)
{
    std::string out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Entries go out in blocks of at most 100 per beginbfchar section; 250 codes give blocks of
    // 100, 100 and 50.
    auto it = codes.begin();
    while (it != codes.end()) {
        std::string block;
        size_t count = 0;
        for (; it != codes.end() && count < 100; ++it, ++count) {
            std::string utf8;
            append_utf8(utf8, it->second);
            std::string units = utf16be_hex_string(utf8); // "<FEFF....>"
            // substr(5) drops "<FEFF" and keeps the UTF-16BE digits and the closing bracket; code
            // 3 for 'A' gives "<0003> <0041>".
            block += "<" + hex4(it->first) + "> <" + units.substr(5);
            block += "\n";
        }
        out += std::to_string(count) + " beginbfchar\n" + block + "endbfchar\n";
    }
    return out + "endcmap\nCMapName currentdict /CMapResource defineresource pop\nend\nend\n";
}

} // namespace

float mm_to_pt(float mm)
{
    // 72 points per 25.4 mm.
    return mm * 2.834646f;
}

FinishedPage finish_pdf_page(const PageOps& page)
{
    // The page keeps a copy of the ops; later changes to the PageOps do not reach the document.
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
        // Characters above U+FFFF become a surrogate pair: U+1F600 gives 0xF600, then D83D and
        // DE00.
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
    // Every call returns the same name; the flag only makes serialisation write the one ExtGState
    // object under /GS0.
    m_multiply = true;
    return "GS0";
}

uint32_t PdfDocument::add_image(ImageData image)
{
    auto encoded = std::make_shared<EncodedImage>();
    encoded->width = image.width;
    encoded->height = image.height;
    // Samples are deflated immediately, so only the compressed form is held.
    encoded->rgb = deflate_bytes(image.rgb);
    if (!image.alpha.empty())
        encoded->alpha = deflate_bytes(image.alpha);
    return add_encoded_image(std::move(encoded));
}

uint32_t PdfDocument::add_encoded_image(std::shared_ptr<const EncodedImage> image)
{
    m_images.push_back(std::move(image));
    // The index is the position in m_images; the writer names the object "/Im" plus this index.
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
    // Images are reset one by one as they are written, leaving the document's entries empty
    // afterwards.
    return serialise_into(&m_images);
}

std::string PdfDocument::serialise_into(std::vector<std::shared_ptr<const EncodedImage>>* release) const
{
    // Object numbers: 1 catalogue, 2 page tree, 3 info, 4 resources, then
    // fonts, embedded fonts (five objects each), the graphics state, images
    // (each with its mask), pages and contents. The numbers are given out
    // first, so that every object can be written once, in order, straight
    // into the file's bytes.
    std::vector<UsedFont> used;
    // Fonts are numbered in order of first use across the pages, which decides both their "E"
    // resource names and their object order.
    std::map<const FontProgram*, size_t> used_index;
    for (const FinishedPage& page : m_pages) {
        for (const Op& op : page.ops) {
            const auto* text = std::get_if<GlyphText>(&op);
            if (!text || !text->font)
                continue;
            auto [found, added] = used_index.emplace(text->font.get(), used.size());
            if (added)
                used.push_back({ text->font, {} });
            // A glyph without a matching character is recorded as '?'.
            for (size_t i = 0; i < text->glyphs.size(); ++i)
                used[found->second].glyphs.emplace(text->glyphs[i], i < text->chars.size() ? text->chars[i] : U'?');
        }
    }
    // A face that cannot be cut down shows its text as "?" in Helvetica,
    // as text without any font would.
    std::vector<std::optional<FontProgram::Subset>> subsets;
    std::set<const FontProgram*> failed;
    for (const UsedFont& font : used) {
        std::set<uint32_t> glyphs;
        for (const auto& [glyph, c] : font.glyphs)
            glyphs.insert(glyph);
        // Only the glyph numbers go to the subsetter; the characters are kept for the ToUnicode
        // map.
        auto subset = font.program->subset(glyphs);
        if (subset.is_error()) {
            std::cerr << "pdf: " << subset.error().text() << "\n";
            failed.insert(font.program.get());
            // An empty entry keeps subsets aligned index for index with used.
            subsets.emplace_back();
            continue;
        }
        subsets.emplace_back(subset.release_value());
    }
    std::vector<std::vector<Op>> replaced;
    // Copies of the pages are made only when some font failed; otherwise ops_of reads the pages in
    // place.
    if (!failed.empty()) {
        for (const FinishedPage& page : m_pages) {
            std::vector<Op> ops = page.ops;
            for (Op& op : ops) {
                const auto* text = std::get_if<GlyphText>(&op);
                if (text && failed.count(text->font.get()))
                    op = Text { text->x, text->y, 4, text->size, std::string(text->glyphs.size(), '?') };
            }
            replaced.push_back(std::move(ops));
        }
    }
    auto ops_of
        = [&](size_t page) -> const std::vector<Op>& { return replaced.empty() ? m_pages[page].ops : replaced[page]; };
    // Collected after the replacement, so Helvetica is included when a fallback introduced it. A
    // set keeps one object per face in ascending order.
    std::set<int> faces;
    for (size_t page = 0; page < m_pages.size(); ++page) {
        for (const Op& op : ops_of(page)) {
            if (const auto* text = std::get_if<Text>(&op))
                faces.insert(text->face);
        }
    }

    // Objects 1 to 4 are fixed, so numbering starts at 5.
    int next_id = 5;
    auto reference = [](int id) { return " " + std::to_string(id) + " 0 R"; };
    std::string font_dict;
    for (int face : faces)
        font_dict += " /F" + std::to_string(face) + reference(next_id++);
    EmbeddedNames names;
    for (size_t i = 0; i < used.size(); ++i) {
        if (!subsets[i])
            continue;
        // The Type0 font is the fifth object of the group and is the one the resource dictionary
        // points to; the write loop below emits the same five in the same order.
        next_id += 4; // the font file, its descriptor, the CID font and the ToUnicode map
        // Uses the index in used, so a failed font leaves a gap in the E numbers.
        std::string resource = "E" + std::to_string(i);
        font_dict += " /" + resource + reference(next_id++);
        names.fonts[used[i].program.get()] = EmbeddedNames::Font { resource, subsets[i]->codes };
    }
    std::string gstate_dict;
    if (m_multiply)
        gstate_dict = " /GS0" + reference(next_id++);
    std::string xobject_dict;
    size_t image_bytes = 0;
    for (size_t i = 0; i < m_images.size(); ++i) {
        // The soft mask is written just before its image, so it takes the image's number minus
        // one.
        if (!m_images[i]->alpha.empty())
            ++next_id;
        xobject_dict += " /Im" + std::to_string(i) + reference(next_id++);
        // The extra 256 bytes per image cover its dictionaries.
        image_bytes += m_images[i]->rgb.size() + m_images[i]->alpha.size() + 256;
    }
    std::string kids;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        // Each content stream is written just before its page object, and Kids references the
        // page.
        ++next_id; // the page's content stream
        kids += reference(next_id++);
    }
    const int object_count = next_id - 1;

    // The second line is a comment of bytes above 127, the usual sign to readers that the file
    // holds binary data.
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    // The pictures are nearly all of the file.
    out.reserve(image_bytes + m_pages.size() * 2048 + 4096);
    std::vector<size_t> offsets;
    offsets.reserve(object_count);
    // The object number is the count of objects written so far, so call order alone decides
    // numbers; any object written out of the planned order breaks every reference after it.
    auto write_object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n";
        out += body;
        out += "\nendobj\n";
        return static_cast<int>(offsets.size());
    };
    auto write_stream = [&](const std::string& dictionary, const std::string& data) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n";
        out += "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n";
        out += data;
        out += "\nendstream\nendobj\n";
        return static_cast<int>(offsets.size());
    };

    // Catalogue, page tree, info and shared resources take numbers 1 to 4, which the rest of the
    // file refers to directly.
    write_object("<< /Type /Catalog /Pages 2 0 R >>");
    write_object("<< /Type /Pages /Kids [" + kids + " ] /Count " + std::to_string(m_pages.size()) + " >>");
    write_object("<< /Title " + utf16be_hex_string(m_title) + " /Producer (Tessarine) >>");
    write_object(
        "<< /Font <<" + font_dict + " >> /ExtGState <<" + gstate_dict + " >> /XObject <<" + xobject_dict + " >> >>");
    for (int face : faces) {
        std::string body = std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + standard_face_name(face);
        // Faces 12 and 13, Symbol and ZapfDingbats, keep their built-in encodings.
        if (face < 12)
            body += " /Encoding /WinAnsiEncoding";
        write_object(body + " >>");
    }
    for (size_t i = 0; i < used.size(); ++i) {
        if (!subsets[i])
            continue;
        const UsedFont& font = used[i];
        const FontProgram::Subset& subset = *subsets[i];
        std::string base = subset_tag(font) + "+" + font.program->name();
        std::string file_dict = "/Filter /FlateDecode";
        switch (subset.embedding) {
        case FontProgram::Embedding::TrueType:
            // For TrueType, Length1 is the program's size before deflating.
            file_dict += " /Length1 " + std::to_string(subset.program.size());
            break;
        case FontProgram::Embedding::CidCff:
            file_dict += " /Subtype /CIDFontType0C";
            break;
        case FontProgram::Embedding::OpenTypeCff:
            file_dict += " /Subtype /OpenType";
            break;
        }
        int file = write_stream(file_dict, deflate_bytes(subset.program));
        const FontProgram::Metrics& m = font.program->metrics();
        int descriptor = write_object("<< /Type /FontDescriptor /FontName /" + base + " /Flags 4 /FontBBox ["
            + pdf_number(m.bbox[0]) + " " + pdf_number(m.bbox[1]) + " " + pdf_number(m.bbox[2]) + " "
            + pdf_number(m.bbox[3]) + "] /ItalicAngle 0 /Ascent " + pdf_number(m.ascent) + " /Descent "
            + pdf_number(m.descent) + " /CapHeight " + pdf_number(m.cap_height) + " /StemV 80 "
            + (font.program->cff() ? "/FontFile3" : "/FontFile2") + reference(file) + " >>");
        std::map<uint32_t, char32_t> by_code;
        std::map<uint32_t, double> widths;
        // Widths and the ToUnicode map are both keyed by the subset's code, not the original glyph
        // number; glyphs without a code are left out.
        for (const auto& [glyph, c] : font.glyphs) {
            auto code = subset.codes.find(glyph);
            if (code == subset.codes.end())
                continue;
            by_code.emplace(code->second, c);
            widths[code->second] = font.program->advance(glyph);
        }
        std::string w;
        for (const auto& [code, width] : widths)
            w += " " + std::to_string(code) + " [" + pdf_number(width) + "]";
        int cid_font = write_object("<< /Type /Font /Subtype "
            + std::string(font.program->cff() ? "/CIDFontType0" : "/CIDFontType2") + " /BaseFont /" + base
            + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor"
            + reference(descriptor) + " /DW 1000 /W [" + w + " ]"
            + (font.program->cff() ? "" : " /CIDToGIDMap /Identity") + " >>");
        int unicode = write_stream("/Filter /FlateDecode", deflate_bytes(to_unicode_cmap(by_code)));
        write_object("<< /Type /Font /Subtype /Type0 /BaseFont /" + base + " /Encoding /Identity-H /DescendantFonts ["
            + reference(cid_font) + " ] /ToUnicode" + reference(unicode) + " >>");
    }
    if (m_multiply)
        write_object("<< /Type /ExtGState /BM /Multiply >>");
    for (size_t i = 0; i < m_images.size(); ++i) {
        const auto& image = m_images[i];
        std::string size = "/Width " + std::to_string(image->width) + " /Height " + std::to_string(image->height);
        std::string mask;
        if (!image->alpha.empty()) {
            int mask_id = write_stream("/Type /XObject /Subtype /Image " + size
                    + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                image->alpha);
            mask = " /SMask" + reference(mask_id);
        }
        write_stream("/Type /XObject /Subtype /Image " + size
                + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode" + mask,
            image->rgb);
        // The release happens only after both of the image's streams are in out.
        if (release)
            (*release)[i].reset();
    }
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const FinishedPage& page = m_pages[i];
        // The names make GlyphText use the E resources and subset codes assigned above.
        int content = write_stream("/Filter /FlateDecode", deflate_content(content_stream(ops_of(i), &names)));
        std::string box = "[0 0 " + pdf_number(page.width_pt) + " " + pdf_number(page.height_pt) + "]";
        write_object("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /TrimBox " + box + " /CropBox " + box
            + " /Resources 4 0 R /Contents" + reference(content) + " >>");
    }

    size_t xref = out.size();
    // Entry 0 is the head of the free list; each entry line is exactly 20 bytes, as the
    // cross-reference format requires.
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t offset : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    // Size counts the objects plus entry 0; Root and Info point at the fixed objects 1 and 3.
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n"
        + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace tn::pdf
