// Every reader of a .note on the same bytes: the document alone, the note held
// whole within (smaller) limits, and the media table with its registration.

#include "fuzz_support.h"
#include "src/archive/note_zip.h"
#include "src/media/media_registry.h"
#include "src/media/note_media_table.h"
#include "src/note/note_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tn;
    // An empty file would be turned into a new note; that road is not the
    // reader's.
    if (size == 0)
        return 0;
    std::filesystem::path path = fuzzing::write_file("input.note", fuzzing::as_text(data, size));
    note::NoteLimits limits;
    limits.total_bytes = 64 << 20;
    limits.note_json_bytes = 8 << 20;
    limits.media_entry_bytes = 16 << 20;
    (void)note::read_note_json(path, limits);
    (void)note::read_note_bounded(path, limits);
    if (media::read_note_full(path.string()))
        media::MediaRegistry::process().forget_note(path.string());
    return 0;
}
