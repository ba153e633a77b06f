#pragma once

// A note's media table without its data: each media entry's key, MIME type,
// size and place in the archive, registered in the MediaRegistry. Entries
// under names of an older form are hashed (streamed, never held whole) to
// give them content keys.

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

// Fails with "read <path>" or "not a valid .note ZIP" (with causes) or the
// ZIP reader's error; registers nothing on failure.
atomic::FileResult<NoteMediaTable> read_note_full(const std::string& path);

} // namespace tn::media
