/*
 * Wraps a HarfBuzz face loaded from a font file to give glyph lookups, advances and metrics in
 * 1/1000 em, and to cut the glyphs a document used into a smaller program for embedding. load
 * creates the blob, face and font, which the object owns until the destructor frees them in
 * reverse order. glyph and advance read the font that load made immutable. subset plans a HarfBuzz
 * subset that keeps glyph 0 and the requested glyphs and records their new numbers. It then uses
 * FreeType to check whether a CFF result is CID-keyed, which decides whether the subset is
 * embedded as TrueType, as bare CFF shown by CID, or as OpenType CFF shown by new glyph number.
 */
#include "src/export/pdf/font_program.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <optional>

namespace tn::pdf {

namespace {

constexpr hb_tag_t tag(const char (&name)[5])
{
    // The fifth byte of the literal is its terminating NUL and is not used.
    return HB_TAG(name[0], name[1], name[2], name[3]);
}

bool has_table(hb_face_t* face, hb_tag_t table)
{
    hb_blob_t* blob = hb_face_reference_table(face, table);
    // A table that is absent comes back as an empty blob.
    bool present = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return present;
}

int16_t read_i16(const char* data)
{
    // Big-endian signed 16-bit value, as OpenType stores it.
    return static_cast<int16_t>((static_cast<uint8_t>(data[0]) << 8) | static_cast<uint8_t>(data[1]));
}

std::string postscript_name(hb_face_t* face)
{
    char buffer[128] = "";
    unsigned size = sizeof buffer;
    // The buffer stays empty when the face has no PostScript name; size is the buffer's room on
    // input.
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, buffer);
    std::string name;
    for (const char* c = buffer; *c; ++c) {
        // Spaces, punctuation other than "-" and non-ASCII bytes are dropped; if nothing is left,
        // the name is "Font".
        if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-')
            name += *c;
    }
    return name.empty() ? "Font" : name;
}

// The CIDs of the glyphs of a CID-keyed CFF program, or nothing when the
// program is keyed by glyph names.
std::optional<std::map<uint32_t, uint32_t>> cids_of(
    const std::string& program, const std::map<uint32_t, uint32_t>& new_glyphs)
{
    std::optional<std::map<uint32_t, uint32_t>> codes;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return codes;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(
            library, reinterpret_cast<const FT_Byte*>(program.data()), static_cast<FT_Long>(program.size()), 0, &face)
        == 0) {
        FT_Bool cid_keyed = 0;
        // Only an internally CID-keyed program yields a map. A name-keyed program, or a FreeType
        // failure, yields nothing, so the caller shows glyphs by number.
        if (FT_Get_CID_Is_Internally_CID_Keyed(face, &cid_keyed) == 0 && cid_keyed) {
            codes.emplace();
            for (const auto& [old_glyph, glyph] : new_glyphs) {
                FT_UInt cid = 0;
                // Keys stay the original face's glyphs, while the CID is looked up through the
                // subset's new glyph number; glyphs whose lookup fails are left out.
                if (FT_Get_CID_From_Glyph_Index(face, glyph, &cid) == 0)
                    (*codes)[old_glyph] = cid;
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return codes;
}

std::string table_bytes(hb_face_t* face, hb_tag_t table)
{
    hb_blob_t* blob = hb_face_reference_table(face, table);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // The bytes are copied before the blob is released; a missing table gives an empty string.
    std::string bytes(data ? data : "", data ? length : 0);
    hb_blob_destroy(blob);
    return bytes;
}

} // namespace

Result<std::shared_ptr<const FontProgram>> FontProgram::load(const std::filesystem::path& file, unsigned index)
{
    std::string where = "font " + file.string() + ": ";
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!blob)
        return Error(where + "cannot be read");
    std::shared_ptr<FontProgram> program(new FontProgram());
    // The blob is owned from here on, so every early error return frees it through the destructor.
    program->m_blob = blob;
    if (index >= hb_face_count(blob))
        return Error(where + "has no face " + std::to_string(index));
    program->m_face = hb_face_create(blob, index);
    hb_face_t* face = program->m_face;
    // CFF outlines are chosen whenever a CFF table exists, even if glyf exists too.
    program->m_cff = has_table(face, tag("CFF "));
    if (!program->m_cff && !has_table(face, tag("glyf")))
        return Error(where + "has no TrueType or CFF outlines");
    hb_face_make_immutable(face);
    program->m_font = hb_font_create(face);
    hb_font_make_immutable(program->m_font);
    unsigned upem = hb_face_get_upem(face);
    // Scales font units to 1/1000 em, e.g. an advance of 1229 at 2048 units per em becomes 600. A
    // zero units-per-em is treated as 1000.
    program->m_per_unit = 1000.0 / (upem ? upem : 1000);
    program->m_name = postscript_name(face);

    Metrics& m = program->m_metrics;
    hb_position_t value = 0;
    hb_ot_metrics_get_position_with_fallback(program->m_font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &value);
    m.ascent = value * program->m_per_unit;
    hb_ot_metrics_get_position_with_fallback(program->m_font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &value);
    m.descent = value * program->m_per_unit;
    hb_ot_metrics_get_position_with_fallback(program->m_font, HB_OT_METRICS_TAG_CAP_HEIGHT, &value);
    m.cap_height = value * program->m_per_unit;
    hb_blob_t* head = hb_face_reference_table(face, tag("head"));
    unsigned length = 0;
    const char* data = hb_blob_get_data(head, &length);
    // The head table holds xMin, yMin, xMax and yMax at bytes 36 to 43. When the table is shorter,
    // the box stays zero.
    if (data && length >= 44) {
        for (int i = 0; i < 4; ++i)
            m.bbox[i] = read_i16(data + 36 + 2 * i) * program->m_per_unit;
    }
    hb_blob_destroy(head);
    return std::shared_ptr<const FontProgram>(std::move(program));
}

FontProgram::~FontProgram()
{
    // Frees in reverse order of creation: font, then face, then blob.
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
}

std::optional<uint32_t> FontProgram::glyph(char32_t c) const
{
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the missing-glyph outline, so it counts as no glyph.
    if (!hb_font_get_nominal_glyph(m_font, c, &glyph) || glyph == 0)
        return std::nullopt;
    return glyph;
}

double FontProgram::advance(uint32_t glyph) const
{
    return hb_font_get_glyph_h_advance(m_font, glyph) * m_per_unit;
}

Result<FontProgram::Subset> FontProgram::subset(const std::set<uint32_t>& glyphs) const
{
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        return Error("font subset: out of memory");
    hb_set_t* wanted = hb_subset_input_glyph_set(input);
    // Glyph 0 is always kept, even when it was not asked for.
    hb_set_add(wanted, 0);
    for (uint32_t glyph : glyphs)
        hb_set_add(wanted, glyph);
    // A PDF draws glyphs by number: no character map closure, no layout,
    // colour, bitmap, vertical or variation tables, no hinting.
    hb_set_clear(hb_subset_input_unicode_set(input));
    hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* name : { "GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "COLR", "CPAL", "SVG ", "sbix", "CBDT",
             "CBLC", "EBDT", "EBLC", "EBSC", "vhea", "vmtx", "VORG", "kern", "morx", "kerx", "DSIG" })
        hb_set_add(dropped, HB_TAG(name[0], name[1], name[2], name[3]));
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING);

    hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(m_face, input);
    hb_subset_input_destroy(input);
    if (!plan)
        return Error("font subset: the glyphs of " + m_name + " could not be planned");
    std::map<uint32_t, uint32_t> new_glyphs;
    // Requested glyphs the plan left out get no entry in the new numbering.
    const hb_map_t* mapping = hb_subset_plan_old_to_new_glyph_mapping(plan);
    for (uint32_t glyph : glyphs) {
        hb_codepoint_t mapped = hb_map_get(mapping, glyph);
        if (mapped != HB_MAP_VALUE_INVALID)
            new_glyphs[glyph] = mapped;
    }
    hb_face_t* result = hb_subset_plan_execute_or_fail(plan);
    hb_subset_plan_destroy(plan);
    if (!result)
        return Error("font subset: " + m_name + " could not be cut down");
    hb_blob_t* blob = hb_face_reference_blob(result);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string program(data ? data : "", data ? length : 0);
    hb_blob_destroy(blob);
    // For CFF faces, the bare CFF table is taken from the subset before the subset face is
    // destroyed.
    std::string cff = m_cff ? table_bytes(result, tag("CFF ")) : std::string();
    hb_face_destroy(result);
    if (program.empty() || (m_cff && cff.empty()))
        return Error("font subset: " + m_name + " came out empty");
    if (!m_cff)
        return Subset { Embedding::TrueType, std::move(program), std::move(new_glyphs) };
    // A CID-keyed program goes in bare and is shown by CIDs, as readers
    // map CIDs through its charset; any other is shown by glyph number.
    if (auto cids = cids_of(program, new_glyphs))
        return Subset { Embedding::CidCff, std::move(cff), std::move(*cids) };
    // A name-keyed CFF goes in as the whole OpenType program and is shown by its new glyph
    // numbers.
    return Subset { Embedding::OpenTypeCff, std::move(program), std::move(new_glyphs) };
}

} // namespace tn::pdf
