/*
 * Implements PdfTextReader with the poppler C++ library, which loads a PDF from memory and takes
 * each page's text as UTF-8. It also picks the reader for the process: an installed one when
 * present, else one shared poppler reader.
 */
#include "src/platform/installed.h"
#include "src/search/pdf_text_reader.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <climits>
#include <mutex>

namespace tn::search {

namespace {

void ignore_poppler_message(const std::string&, void*)
{
}

class PopplerTextReader final : public PdfTextReader {
public:
    std::optional<std::vector<std::optional<std::string>>> page_texts(std::string_view pdf) override
    {
        // poppler takes the size as an int, so larger buffers are refused rather than cut short;
        // an empty buffer is refused too.
        if (pdf.empty() || pdf.size() > static_cast<size_t>(INT_MAX))
            return std::nullopt;
        // Poppler keeps process-wide parser state; one document at a time
        // keeps the index job and an export from meeting inside it.
        static std::mutex mutex;
        std::scoped_lock lock(mutex);
        // The handler is set on every call, inside the lock, so poppler's diagnostics go to a
        // handler that drops them.
        poppler::set_debug_error_function(ignore_poppler_message, nullptr);
        std::unique_ptr<poppler::document> document(
            poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
        // A locked document is treated like one that cannot be loaded.
        if (!document || document->is_locked())
            return std::nullopt;
        std::vector<std::optional<std::string>> pages;
        int count = document->pages();
        // A negative page count is clamped to zero for the reserve, and the loop then runs no
        // times.
        pages.reserve(static_cast<size_t>(count > 0 ? count : 0));
        for (int index = 0; index < count; ++index) {
            std::unique_ptr<poppler::page> page(document->create_page(index));
            if (!page) {
                // An empty optional keeps every later page at its own index.
                pages.emplace_back();
                continue;
            }
            poppler::byte_array utf8 = page->text().to_utf8();
            pages.emplace_back(std::string(utf8.begin(), utf8.end()));
        }
        return pages;
    }
};

} // namespace

std::shared_ptr<PdfTextReader> poppler_pdf_text_reader()
{
    static auto reader = std::make_shared<PopplerTextReader>();
    return reader;
}

std::shared_ptr<PdfTextReader> pdf_text_reader()
{
    if (auto installed = platform::Installed<PdfTextReader>::get())
        return installed;
    return poppler_pdf_text_reader();
}

} // namespace tn::search
