#pragma once

// A system font's face (TrueType or CFF outlines) as a PDF embeds it: the
// glyph that draws a character, its advance, and at the end of a document the
// subset of the glyphs the document used, with the code each is shown by.

#include "records/result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace tn::pdf {

class FontProgram {
public:
    // Errors: "font <file>: " and why (unreadable, no such face, no outlines
    // a PDF can draw).
    static Result<std::shared_ptr<const FontProgram>> load(const std::filesystem::path& file, unsigned index);
    ~FontProgram();
    FontProgram(const FontProgram&) = delete;
    FontProgram& operator=(const FontProgram&) = delete;

    std::optional<uint32_t> glyph(char32_t c) const;
    // Advance of a glyph in 1/1000 em.
    double advance(uint32_t glyph) const;
    // CFF outlines (embedded as an OpenType program) rather than TrueType ones.
    bool cff() const { return m_cff; }
    // The PostScript name, reduced to letters, digits and "-".
    const std::string& name() const { return m_name; }

    // In 1/1000 em.
    struct Metrics {
        double ascent = 0;
        double descent = 0;
        double cap_height = 0;
        std::array<double, 4> bbox {};
    };
    const Metrics& metrics() const { return m_metrics; }

    // How the subset is embedded: a TrueType program, a bare CID-keyed CFF
    // program shown by CIDs, or an OpenType program of a name-keyed CFF
    // shown by its glyph numbers.
    enum class Embedding { TrueType, CidCff, OpenTypeCff };
    struct Subset {
        Embedding embedding = Embedding::TrueType;
        std::string program;
        std::map<uint32_t, uint32_t> codes; // glyph of this face -> the code (CID) showing it
    };
    // Glyph 0 always comes along. Errors: "font subset: " and why.
    Result<Subset> subset(const std::set<uint32_t>& glyphs) const;

private:
    FontProgram() = default;

    hb_blob_t* m_blob = nullptr;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_font = nullptr;
    double m_per_unit = 1; // 1000 / units per em
    bool m_cff = false;
    std::string m_name;
    Metrics m_metrics;
};

} // namespace tn::pdf
