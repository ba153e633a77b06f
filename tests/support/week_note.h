/*
 * Builds a note's JSON text by hand, stores each medium under the key media_key_for_bytes gives,
 * and packs both with build_note_archive into the file at path, creating its parent folders.
 */
#pragma once

// "Week 1.note" of the lecture-page tests: the two-slide lecture as one PDF
// object, a text window "My notes" below it and a red ink stroke across
// slide 1; optionally a picture below the text.

#include "src/media/media_key.h"
#include "src/note/note_archive.h"
#include "src/picture/picture.h"
#include "support/lecture_pdf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace tn::testing {

// A 40 × 30 blue picture.
inline std::string blue_png()
{
    std::vector<uint8_t> samples(40 * 30 * 3);
    // Every third byte starting at index 2 is the blue channel of an RGB pixel; red and green stay
    // 0.
    for (size_t i = 0; i < samples.size(); i += 3)
        samples[i + 2] = 255;
    auto png = picture::encode_png(40, 30, 3, samples.data());
    // Returns an empty string when encoding fails.
    return png ? *png : std::string();
}

inline void write_week_note(
    const std::filesystem::path& path, const std::string& lecture = two_slide_lecture(), bool picture = false)
{
    std::map<std::string, std::string> media;
    std::string pdf_key = media::media_key_for_bytes(lecture, "pdf");
    media[pdf_key] = lecture;
    // The pdf object shows pages 1 and 2 and refers to the lecture by its media key, so the text
    // and the media map must agree.
    std::string objects = R"({"type":"pdf","id":"p_lecture","x":0,"y":0,"z":0,"media":")" + pdf_key
        + R"(","pages":[1,2],"aspects":[0.75,0.75],"layout":"stack","pageWidth":620},)"
          R"({"type":"text","id":"t_notes","x":0,"y":980,"z":1,"width":500,)"
          R"("blocks":[{"kind":"p","runs":[{"text":"My notes"}]}]},)"
          R"({"type":"drawing","id":"d_ink","x":50,"y":200,"z":2,)"
          R"("item":{"kind":"stroke","points":[[0,0],[500,0]],"width":8,"color":"#ff0000"}})";
    if (picture) {
        std::string png = blue_png();
        std::string png_key = media::media_key_for_bytes(png, "png");
        media[png_key] = png;
        // Starts with a comma because it is appended after the three objects already listed.
        objects += R"(,{"type":"image","id":"i_pic","x":0,"y":1060,"z":3,"media":")" + png_key
            + R"(","width":120,"height":90})";
    }
    std::string text = R"({"format":"tessarine-note","version":1,"meta":{"created":"2026-01-05T09:00:00.000Z",)"
                       R"("modified":"2026-01-05T09:00:00.000Z","app_version":"1"},"canvas":{"objects":[)"
        + objects + "]}}";
    auto archive = note::build_note_archive(text, media);
    // ASSERT_TRUE returns from this void function on failure, so then no file is written.
    ASSERT_TRUE(archive) << archive.error().chain_text();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << *archive;
}

} // namespace tn::testing
