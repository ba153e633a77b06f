#pragma once

// Reading the text of a PDF's pages. One call per document, so the number of
// extractions can be counted; the poppler reader is the default, tests
// install their own through platform::Installed<PdfTextReader>.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::search {

class PdfTextReader {
public:
    virtual ~PdfTextReader() = default;
    // The raw text of every page in document order (element 0 is page 1),
    // nothing for a page whose text cannot be taken; nothing at all when
    // the document cannot be loaded.
    virtual std::optional<std::vector<std::optional<std::string>>> page_texts(std::string_view pdf) = 0;
};

// The installed reader, else the poppler one.
std::shared_ptr<PdfTextReader> pdf_text_reader();
std::shared_ptr<PdfTextReader> poppler_pdf_text_reader();

} // namespace tn::search
