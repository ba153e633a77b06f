#pragma once

// One PDF page as a list of content operations. Tests compare these lists
// (or their content-stream text) instead of parsing PDF bytes; the writer
// turns them into the page's content stream unchanged.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tn::pdf {

class FontProgram;

struct PointPt {
    float x = 0;
    float y = 0;
    bool control = false; // a Bézier control point
};
using Ring = std::vector<PointPt>;

struct Rgb {
    float r = 0;
    float g = 0;
    float b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct SaveState { };
struct RestoreState { };
struct UseGState {
    std::string name;
};
struct FillColour {
    Rgb colour;
};
struct StrokeColour {
    Rgb colour;
};
struct LineWidth {
    float width = 0;
};
struct LineCap {
    int cap = 0;
};
struct LineJoin {
    int join = 0;
};
// An open or closed stroked path; control points make cubic segments (two
// controls then an end point).
struct StrokePath {
    Ring points;
    bool closed = false;
};
// Rings filled together with the non-zero winding rule.
struct FillPath {
    std::vector<Ring> rings;
};
// A closed path made the clipping path, painted with nothing.
struct ClipPath {
    Ring ring;
};
// One text section: position, standard face and size, and the text already
// in WinAnsi bytes.
struct Text {
    float x = 0;
    float y = 0;
    int face = 4;
    float size = 0;
    std::string winansi;
};
// One text section in an embedded system font: the face's glyphs, with the
// character each one draws (for text extraction).
struct GlyphText {
    float x = 0;
    float y = 0;
    std::shared_ptr<const FontProgram> font;
    float size = 0;
    std::vector<uint32_t> glyphs;
    std::u32string chars;
};
// An image XObject of the document painted into the box (x, y, w, h) pt.
struct PaintImage {
    uint32_t image = 0;
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
};

using Op = std::variant<SaveState, RestoreState, UseGState, FillColour, StrokeColour, LineWidth, LineCap, LineJoin,
    StrokePath, FillPath, ClipPath, Text, GlyphText, PaintImage>;

// The page being built: its operations, the document's multiply graphics
// state (when it has one) and the page size in millimetres.
struct PageOps {
    std::vector<Op> ops;
    std::optional<std::string> multiply;
    float width_mm = 210;
    float height_mm = 297;
};

// A number as the content stream writes it: fixed notation, at most four
// decimals, no trailing zeros, never an exponent ("-0" prints as "0").
std::string pdf_number(double value);

// How the document shows the embedded fonts: each font's resource name and
// the code of each of its glyphs in the subset written.
struct EmbeddedNames {
    struct Font {
        std::string resource;
        std::map<uint32_t, uint32_t> codes;
    };
    std::map<const FontProgram*, Font> fonts;
};

// The content-stream text of one operation (no final line break). Without
// names, glyph text names its font "/E" + the face's name and shows the
// face's own glyph numbers.
std::string op_text(const Op& op, const EmbeddedNames* names = nullptr);
// All operations, one per line.
std::string content_stream(const std::vector<Op>& ops, const EmbeddedNames* names = nullptr);

// The name of the standard face with this index (0 Times-Roman ... 13 ZapfDingbats).
const char* standard_face_name(int face);

} // namespace tn::pdf
