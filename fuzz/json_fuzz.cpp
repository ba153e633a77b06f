// The JSON reader, and the writer read back: whatever the reader accepts,
// its compact and pretty forms must read back to an equal value.

#include "fuzz_support.h"
#include "records/json/reader.h"
#include "records/json/writer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tn;
    auto value = json::parse(fuzzing::as_text(data, size));
    if (!value)
        return 0;
    for (const std::string& text : { json::write_compact(value.value()), json::write_pretty(value.value()) }) {
        auto again = json::parse(text);
        if (!again || !(again.value() == value.value()))
            std::abort();
    }
    return 0;
}
