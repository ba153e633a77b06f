#pragma once

// Our small PDF writer: the fourteen standard faces unembedded in WinAnsi,
// one multiply graphics state, Flate-compressed image XObjects (a soft mask
// only for pictures with real transparency) and pages made of PageOps.

#include "records/result.h"
#include "src/export/pdf/page_ops.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tn::pdf {

// 8-bit RGB samples, and alpha samples only when some pixel is not opaque.
struct ImageData {
    uint32_t width = 0;
    uint32_t height = 0;
    std::string rgb;
    std::string alpha;
};

// A picture as the file stores it: its samples deflated, alpha samples only
// when some pixel is not opaque.
struct EncodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::string rgb;
    std::string alpha; // empty when opaque
};

// A finished page: its operations and its Media/Trim/CropBox in points.
struct FinishedPage {
    std::vector<Op> ops;
    float width_pt = 0;
    float height_pt = 0;
};

// Page size in millimetres to points, single precision (210 mm is 595.27566 pt).
float mm_to_pt(float mm);
FinishedPage finish_pdf_page(const PageOps& page);

class PdfDocument {
public:
    explicit PdfDocument(std::string title);

    // The name of the document's one multiply state, registered on first call.
    std::string multiply_state();
    // A new image object for every call; its index names it in PaintImage.
    uint32_t add_image(ImageData image);
    // The same for a picture already deflated; several objects may share it.
    uint32_t add_encoded_image(std::shared_ptr<const EncodedImage> image);
    void add_page(const PageOps& page);

    const std::vector<FinishedPage>& pages() const { return m_pages; }
    const std::string& title() const { return m_title; }

    // The whole file.
    std::string serialise() const;
    // The same, letting go of each picture once it is in the file: the
    // pictures and the file are then never both whole in memory.
    std::string serialise_releasing_pictures();

private:
    std::string serialise_into(std::vector<std::shared_ptr<const EncodedImage>>* release) const;

    std::string m_title;
    // Images are kept compressed from the moment they are added: a long
    // export holds hundreds of page pictures.
    bool m_multiply = false;
    std::vector<std::shared_ptr<const EncodedImage>> m_images;
    std::vector<FinishedPage> m_pages;
};

// The Info title: UTF-8 in, a hex string of UTF-16BE with its byte order mark.
std::string utf16be_hex_string(const std::string& utf8);

} // namespace tn::pdf
