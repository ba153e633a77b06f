/*
 * Turns a page's list of content operations into PDF content-stream text, one line per operation.
 * OpPrinter is visited over the Op variant and emits each operator with its operands. It formats
 * every number through pdf_number and builds path construction through path_text. Glyph text
 * optionally looks up EmbeddedNames, filled by the document writer, so that the font resource and
 * the two-byte glyph codes match the embedded subsets. Text operations name fonts "/F" plus the
 * face index, which must agree with the font dictionary the writer builds.
 */
#include "src/export/pdf/page_ops.h"

#include "src/export/pdf/font_program.h"

#include <cmath>
#include <cstdio>

namespace tn::pdf {

namespace {

// Indexed by the Text face number; the order matches the list in standard_face_name's comment.
const char* const face_names[14] = { "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic", "Helvetica",
    "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique", "Courier", "Courier-Oblique", "Courier-Bold",
    "Courier-BoldOblique", "Symbol", "ZapfDingbats" };

// Three operands in 0-to-1 components, ready for rg or RG.
std::string colour_text(const Rgb& c)
{
    return pdf_number(c.r) + " " + pdf_number(c.g) + " " + pdf_number(c.b);
}

std::string point_text(const PointPt& p)
{
    return pdf_number(p.x) + " " + pdf_number(p.y);
}

// A path's construction operators: m, then l for plain points and c for a
// control, control, end triple. A control run cut short falls back to lines.
std::string path_text(const Ring& ring, bool close)
{
    // Worked example: A, B(control), C(control), D, E with close gives "A m B C D c E l h", where
    // the curve consumes three points and i skips past them.
    std::string out;
    if (ring.empty())
        return out;
    out += point_text(ring[0]) + " m";
    for (size_t i = 1; i < ring.size(); ++i) {
        // The check i + 2 < size makes sure the end point exists; a lone control or a pair at the
        // end of the ring is drawn as straight lines instead.
        if (ring[i].control && i + 2 < ring.size() && ring[i + 1].control) {
            out += " " + point_text(ring[i]) + " " + point_text(ring[i + 1]) + " " + point_text(ring[i + 2]) + " c";
            i += 2;
            continue;
        }
        out += " " + point_text(ring[i]) + " l";
    }
    if (close)
        out += " h";
    return out;
}

// A literal string: the bytes with backslash, brackets and line ends escaped.
std::string literal(const std::string& bytes)
{
    // Example: a(b\c becomes (a\(b\\c). Escaping line ends keeps the string on one content-stream
    // line, and all other bytes, including high WinAnsi bytes, pass through unchanged.
    std::string out = "(";
    for (unsigned char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + ")";
}

struct OpPrinter {
    // Null when op_text is called without names; GlyphText then falls back to the face's own name
    // and glyph numbers.
    const EmbeddedNames* names = nullptr;

    std::string operator()(const SaveState&) const { return "q"; }
    std::string operator()(const RestoreState&) const { return "Q"; }
    std::string operator()(const UseGState& op) const { return "/" + op.name + " gs"; }
    std::string operator()(const FillColour& op) const { return colour_text(op.colour) + " rg"; }
    std::string operator()(const StrokeColour& op) const { return colour_text(op.colour) + " RG"; }
    std::string operator()(const LineWidth& op) const { return pdf_number(op.width) + " w"; }
    std::string operator()(const LineCap& op) const { return std::to_string(op.cap) + " J"; }
    std::string operator()(const LineJoin& op) const { return std::to_string(op.join) + " j"; }
    std::string operator()(const StrokePath& op) const
    {
        // With fewer than two points there is no segment to stroke, so n ends the path without
        // painting.
        if (op.points.size() < 2)
            return "n";
        return path_text(op.points, op.closed) + " S";
    }
    std::string operator()(const FillPath& op) const
    {
        std::string out;
        for (const Ring& ring : op.rings) {
            if (!out.empty())
                out += " ";
            out += path_text(ring, true);
        }
        // With no rings there is nothing to fill, so n is used; with several rings all go into one
        // path before f, which fills them under the non-zero rule.
        return out.empty() ? "n" : out + " f";
    }
    // W sets the clip from the current path and n ends it without painting; the clip lasts until
    // the enclosing Q.
    std::string operator()(const ClipPath& op) const { return path_text(op.ring, true) + " W n"; }
    std::string operator()(const Text& op) const
    {
        // BT/ET bracket each section, so every Text sets its own position and font. "/F" plus face
        // must match a key the writer puts in the shared font dictionary.
        return "BT " + pdf_number(op.x) + " " + pdf_number(op.y) + " Td /F" + std::to_string(op.face) + " "
            + pdf_number(op.size) + " Tf " + literal(op.winansi) + " Tj ET";
    }
    std::string operator()(const GlyphText& op) const
    {
        const EmbeddedNames::Font* font = nullptr;
        if (names) {
            auto found = names->fonts.find(op.font.get());
            if (found != names->fonts.end())
                font = &found->second;
        }
        // With names missing or the font not found, the resource becomes "E" plus the face's name,
        // or "E?" when the op has no font.
        std::string resource = font ? font->resource : "E" + (op.font ? op.font->name() : std::string("?"));
        std::string codes = "<";
        char buffer[8];
        for (uint32_t glyph : op.glyphs) {
            uint32_t code = glyph;
            if (font) {
                auto mapped = font->codes.find(glyph);
                // A glyph that is not in the subset's code map is shown as code 0.
                code = mapped == font->codes.end() ? 0 : mapped->second;
            }
            // Each code becomes four hex digits, two bytes, matching the <0000>-<FFFF> codespace
            // of the writer's Identity-H fonts; only the low 16 bits are kept.
            std::snprintf(buffer, sizeof buffer, "%04X", code & 0xFFFF);
            codes += buffer;
        }
        return "BT " + pdf_number(op.x) + " " + pdf_number(op.y) + " Td /" + resource + " " + pdf_number(op.size)
            + " Tf " + codes + "> Tj ET";
    }
    std::string operator()(const PaintImage& op) const
    {
        // The matrix w 0 0 h x y maps the image's unit square onto the box; q and Q keep that
        // transform from leaking into later operations.
        return "q " + pdf_number(op.w) + " 0 0 " + pdf_number(op.h) + " " + pdf_number(op.x) + " " + pdf_number(op.y)
            + " cm /Im" + std::to_string(op.image) + " Do Q";
    }
};

} // namespace

std::string pdf_number(double value)
{
    // NaN and infinities print as 0, since PDF has no notation for them.
    if (!std::isfinite(value))
        return "0";
    char buffer[64];
    // %.4f never uses an exponent; trailing zeros are then trimmed, for example 2.0 becomes
    // "2.0000", then "2.", then "2".
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    std::string text = buffer;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // A small negative value such as -0.00001 prints "-0.0000" and trims to "-0", which is
    // returned as 0.
    if (text == "-0" || text.empty())
        return "0";
    return text;
}

std::string op_text(const Op& op, const EmbeddedNames* names)
{
    return std::visit(OpPrinter { names }, op);
}

std::string content_stream(const std::vector<Op>& ops, const EmbeddedNames* names)
{
    std::string out;
    for (const Op& op : ops) {
        out += op_text(op, names);
        out += '\n';
    }
    return out;
}

const char* standard_face_name(int face)
{
    // Any index outside 0 to 13 falls back to index 4, Helvetica.
    return face >= 0 && face < 14 ? face_names[face] : face_names[4];
}

} // namespace tn::pdf
