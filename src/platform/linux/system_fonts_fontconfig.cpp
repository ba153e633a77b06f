// Fonts through fontconfig: the face fontconfig prefers for the family,
// weight and slant among those whose character set holds the character and
// whose outlines are TrueType or CFF (bitmap and colour emoji faces cannot be
// drawn from a PDF's embedded program).

#include "src/platform/installed.h"
#include "src/platform/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace tn::platform {

namespace {

// Answers true only when all three checks pass in turn: the face's character set holds `c`,
// fontconfig marks it as outline, and its reported format is exactly "TrueType" or "CFF"; a face
// missing any of these properties counts as not embeddable.
bool embeddable(FcPattern* font, char32_t c)
{
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, c))
        return false;
    FcBool outline = FcFalse;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline)
        return false;
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch)
        return false;
    const char* text = reinterpret_cast<const char*>(format);
    return std::strcmp(text, "TrueType") == 0 || std::strcmp(text, "CFF") == 0;
}

// Answers the font file and the face's index inside it, since one collection file can hold several
// faces; a pattern without a file answers nothing.
std::optional<FontFace> face_of(FcPattern* font)
{
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    // The result is not checked: a missing index leaves 0, and a negative one is clamped to 0
    // below.
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return FontFace { reinterpret_cast<const char*>(file), static_cast<unsigned>(index < 0 ? 0 : index) };
}

class FontconfigFonts final : public SystemFonts {
public:
    // The configuration is only loaded by the first lookup, so it is still null if no character
    // was ever asked for.
    ~FontconfigFonts() override
    {
        if (m_config)
            FcConfigDestroy(m_config);
    }

    // Misses are cached too, so a character that no installed font holds costs one fontconfig
    // search per wish, not one per page; the key is the pair of character and whole wish, so
    // `FontWish` must be ordered by `operator<` for the map.
    std::optional<FontFace> face_for(char32_t c, const FontWish& wish) const override
    {
        // fontconfig's configuration is not safe for concurrent use, and the
        // same characters come back on every page: one lock, one answer each.
        std::scoped_lock lock(m_mutex);
        auto key = std::make_pair(c, wish);
        if (auto known = m_answers.find(key); known != m_answers.end())
            return known->second;
        // The lookup runs under the same lock, which also guards the one-time loading of the
        // configuration.
        std::optional<FontFace> answer = look_up(c, wish);
        m_answers.emplace(key, answer);
        return answer;
    }

private:
    std::optional<FontFace> look_up(char32_t c, const FontWish& wish) const
    {
        // When loading fails, the pointer stays null, that key's empty answer is cached, and the
        // next new key tries to load again.
        if (!m_config)
            m_config = FcInitLoadConfigAndFonts();
        if (!m_config)
            return std::nullopt;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wish.family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, wish.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, wish.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        // The pattern keeps its own copy of the character set, so the local one is released here.
        FcCharSetDestroy(wanted);
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        // Configuration substitutions come first and fontconfig's defaults second, and both must
        // be applied before sorting.
        FcConfigSubstitute(m_config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);

        std::optional<FontFace> answer;
        FcResult result = FcResultNoMatch;
        // With trimming off, every installed font comes back in preference order, including fonts
        // that lack the character: the character set only ranks fonts, so the loop below still
        // filters them.
        FcFontSet* sorted = FcFontSort(m_config, pattern, FcFalse, nullptr, &result);
        // The loop stops at the first face that is embeddable and has a file; if `face_of` answers
        // nothing, `answer` stays empty and the search goes on.
        for (int i = 0; sorted && i < sorted->nfont && !answer; ++i) {
            if (embeddable(sorted->fonts[i], c))
                answer = face_of(sorted->fonts[i]);
        }
        if (sorted)
            FcFontSetDestroy(sorted);
        FcPatternDestroy(pattern);
        return answer;
    }

    // All three members are mutable because `face_for` is const, and every access to them happens
    // under this mutex.
    mutable std::mutex m_mutex;
    mutable FcConfig* m_config = nullptr;
    mutable std::map<std::pair<char32_t, FontWish>, std::optional<FontFace>> m_answers;
};

} // namespace

// One instance for the whole process, created on the first call; the static initialisation is
// thread-safe.
std::shared_ptr<SystemFonts> fontconfig_system_fonts()
{
    static const auto fonts = std::make_shared<FontconfigFonts>();
    return fonts;
}

// An installed implementation takes precedence over fontconfig.
std::shared_ptr<SystemFonts> system_fonts()
{
    if (auto installed = Installed<SystemFonts>::get())
        return installed;
    return fontconfig_system_fonts();
}

} // namespace tn::platform
