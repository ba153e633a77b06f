#pragma once

// The save's archive writer: streams note.json and each medium into a
// temporary file beside the note (unchanged media copied raw from the
// archive that holds them, others from the media cache), reads the result
// back whole, keeps a backup when asked and renames it over the note. No
// medium is ever held whole in memory.

#include "src/atomic/atomic_write.h"
#include "src/atomic/file_error.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tn::note {

// Runs on the finished, verified temporary file just before the old note is
// backed up and replaced; an error stops the save there and removes the
// temporary file.
using BeforeReplace = std::function<atomic::FileResult<void>(const std::filesystem::path& temp)>;

// `keys` in the order to write them; `previous` the old archive's "media/"
// entry names. A previous name among `keys` that could not be written fails
// the save ("media-lost: ...") so that nothing is silently dropped. A target
// reached through a symbolic link is written at the link's end; the new file
// keeps the old one's permissions.
atomic::FileResult<void> write_note_streaming(const std::filesystem::path& target, atomic::Backup backup,
    std::string_view note_json, const std::vector<std::string>& keys, const std::set<std::string>& previous,
    const BeforeReplace& before_replace = {});

// Reads every entry through decompression so that CRCs and sizes are checked.
atomic::FileResult<void> verify_note_archive(const std::filesystem::path& path);

} // namespace tn::note
