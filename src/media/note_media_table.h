#pragma once

// A note's media table without its data: each media entry's key, MIME type,
// size and place in the archive, registered in the MediaRegistry. Entries
// under names of an older form are hashed (streamed, never held whole) to
// give them content keys; so are all others, to check the keys they claim.

#include "records/note/media_info.h"
#include "src/atomic/file_error.h"

#include <map>
#include <string>

namespace tn::media {

struct NoteMediaTable {
    note::MediaTable media;
    // Older-form entry name -> the key it was given.
    std::map<std::string, std::string> rekeyed;
};

// Fails with "read <path>" or "not a valid .note ZIP" (with causes), or with
// "parse <path>" around what the bounded reader refuses and around "damaged
// entry <name>"; registers nothing on failure. Every medium is hashed (unless
// an earlier read of the unchanged file did), so a name of the content-key
// form keeps its key only when its bytes earn it; otherwise, like a name of
// an older form, it is rekeyed to the key its bytes give.
atomic::FileResult<NoteMediaTable> read_note_full(const std::string& path);

} // namespace tn::media
