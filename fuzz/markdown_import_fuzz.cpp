// The Markdown import's reader (marks, text windows, runs, the geometry block
// and its pictures), and the note it builds written out.

#include "fuzz_support.h"
#include "src/md_import/markdown_note.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tn;
    auto imported = md_import::parse_markdown_note(fuzzing::as_text(data, size));
    if (imported)
        (void)note::note_json_writer(imported.value().document);
    return 0;
}
