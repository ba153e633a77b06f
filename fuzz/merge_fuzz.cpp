// The three-way merge git runs for notes: the input holds the base, ours and
// theirs note.json texts, separated by "\n#\n".

#include "fuzz_support.h"
#include "src/cli/merge_note.h"
#include "src/note/note_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tn;
    auto parts = fuzzing::split_input(fuzzing::as_text(data, size), 3);
    const char* names[] = { "base.note", "ours.note", "theirs.note" };
    std::string paths[3];
    for (size_t i = 0; i < 3; ++i) {
        auto archive = note::build_note_archive(std::string(parts[i]), {});
        if (!archive)
            return 0;
        paths[i] = fuzzing::write_file(names[i], archive.value()).string();
    }
    (void)cli::merge_note(paths[0], paths[1], paths[2], std::string("fuzz.note"));
    return 0;
}
