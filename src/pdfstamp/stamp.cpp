#include "src/pdfstamp/stamp.h"

namespace tn::pdfstamp {

Result<std::string> stamp_lecture_pages(const std::string&, const std::vector<app::Stamp>&)
{
    return Error("lecture-page stamping is not built yet");
}

} // namespace tn::pdfstamp
