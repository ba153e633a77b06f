#pragma once

// Small lecture PDFs made at test time: Helvetica words on plain pages, no
// pictures, with room for the odd page-tree shapes the stamping must read.

#include "support/tiny_pdf.h"

#include <string>
#include <vector>

namespace tn::testing {

inline std::string pdf_stream(const std::string& dictionary_entries, const std::string& bytes)
{
    return "<< /Length " + std::to_string(bytes.size()) + " " + dictionary_entries + " >>\nstream\n" + bytes
        + "\nendstream";
}

struct LecturePage {
    std::string words;
    // More entries of the page dictionary ("/Rotate 90", "/CropBox [...]").
    std::string extra = "";
    // The page's own Resources entry; empty leaves the page without one.
    std::string resources = "/Resources << /Font << /F1 3 0 R >> >>";
};

// Object 1 the catalog, 2 the page tree (holding the MediaBox and
// `tree_extra`), 3 Helvetica, then a page and its content per page.
inline std::string lecture_pdf(const std::vector<LecturePage>& pages, const std::string& tree_extra = "",
    const std::string& media_box = "[0 0 720 540]")
{
    std::vector<std::string> objects(3);
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i) {
        size_t page_number = objects.size() + 1;
        kids += std::to_string(page_number) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R " + pages[i].resources + " /Contents "
            + std::to_string(page_number + 1) + " 0 R " + pages[i].extra + " >>");
        objects.push_back(pdf_stream("", "BT /F1 36 Tf 72 270 Td (" + pages[i].words + ") Tj ET"));
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " /MediaBox "
        + media_box + " " + tree_extra + " >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    return assemble_pdf(objects);
}

// The lecture of the tests: two 720 × 540 pt slides.
inline std::string two_slide_lecture()
{
    return lecture_pdf({ { "SLIDE-ONE" }, { "SLIDE-TWO" } });
}

// A printed PDF of `sheets` pages of width × height pt, each with one
// content stream and its own Resources.
inline std::string printed_pdf(size_t sheets, const std::string& width = "595.5", const std::string& height = "842.25")
{
    std::vector<std::string> objects(2);
    std::string kids;
    for (size_t i = 0; i < sheets; ++i) {
        size_t page_number = objects.size() + 1;
        kids += std::to_string(page_number) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height
            + "] /Resources << >> /Contents " + std::to_string(page_number + 1) + " 0 R >>");
        objects.push_back(pdf_stream("", "0 0 1 rg 10 10 5 5 re f"));
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(sheets) + " >>";
    return assemble_pdf(objects);
}

} // namespace tn::testing
