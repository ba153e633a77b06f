// The note document reader (objects that do not read are kept raw), and the
// writer: a document read, written and read again writes the same text.

#include "fuzz_support.h"
#include "records/note/document.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tn;
    auto document = note::read_note_document(fuzzing::as_text(data, size));
    if (!document)
        return 0;
    std::string written = note::note_json_writer(document.value());
    auto again = note::read_note_document(written);
    if (!again || note::note_json_writer(again.value()) != written)
        std::abort();
    return 0;
}
