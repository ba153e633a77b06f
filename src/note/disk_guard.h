#pragma once

// The guard that keeps a note's file from being overwritten unseen. A load
// stamps the file (DiskStamp: size, modification time, SHA-256); the stamp
// travels with the note to its next save; just before that save replaces the
// file, the guard compares the file with the stamp. When someone else wrote
// the file in between (another program, a git sync pass that merged into
// it), that version is first kept beside the note as
// "<stem> (changed on disk).note", named as git sync names its conflict
// copies, so that both versions survive and the user can compare them.

#include "records/note/payload.h"
#include "src/atomic/file_error.h"

#include <filesystem>
#include <optional>

namespace tn::note {

// The stamp of the file as it is now (through links); reads the whole file.
atomic::FileResult<DiskStamp> stamp_file(const std::filesystem::path& path);

// Whether the file no longer holds what `stamp` describes: its size or its
// bytes differ (a new modification time alone is no change). A file that is
// gone has nothing to lose: false.
atomic::FileResult<bool> changed_since(const std::filesystem::path& path, const DiskStamp& stamp);

// When the file changed since `stamp`, copies it beside itself under the
// first free "(changed on disk)" name and answers that path; nothing when it
// did not change, there is no stamp, or its bytes are kept already: they are
// those of `replacement` (the file about to take its place) or of another
// file in the folder. The copy is complete on the device before this
// answers; a failure keeps nothing and is the answer.
atomic::FileResult<std::optional<std::filesystem::path>> keep_changed_on_disk(const std::filesystem::path& path,
    const std::optional<DiskStamp>& stamp, const std::filesystem::path& replacement = {});

} // namespace tn::note
