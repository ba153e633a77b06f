#pragma once

// Replacing a file's whole content without ever leaving a half-written file
// under its name: write a temporary file beside it with the old file's
// permissions, flush it to the device, keep a backup copy when asked, rename
// it over the target and flush the folder. A target that is a symbolic link
// is written at the link's end and stays a link. Also the reader of small
// whole files and the pieces the streamed note save reuses.

#include "records/unique_fd.h"
#include "src/atomic/file_error.h"
#include "src/atomic/file_steps.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tn::atomic {

enum class Backup { No, Yes };

// Only .note archives and .notebook_data files are written with Backup::Yes.
FileResult<void> write_file_atomic(const std::filesystem::path& target, std::string_view data, Backup backup);

// The whole file, or the operating system's error.
FileResult<std::string> read_file_bytes(const std::filesystem::path& path);

// "<name>.<pid>-<counter>.tmp" beside the target; draws one counter value.
std::filesystem::path temp_path_for(const std::filesystem::path& target);
// Deletes "<name>.*.tmp" beside the target when older than an hour. Never fails.
void sweep_stale_temps(const std::filesystem::path& target);

// The application folder's "backups".
std::filesystem::path backups_folder();
// The text hashed for a backup name: the resolved path (else the given
// one), Unicode lower-cased, "/" turned into "\".
std::string backup_key(const std::filesystem::path& target);
// "<16 hex>_<name with / : \ as _>.bak" in the backups folder, which it creates.
FileResult<std::filesystem::path> backup_path_for(const std::filesystem::path& target);
// Copies the target into its backup slot: the copy is made and flushed under
// a temporary name and only then replaces the older backup.
FileResult<void> backup_existing_file(const std::filesystem::path& target);
// Backs up when the target exists; a failure prints one standard-error line
// and is otherwise ignored. Then removes the old-style "<name>.bak" beside it.
void backup_before_replace(const std::filesystem::path& target);

// A rename that answers 0 or an errno value; injectable for tests.
using RenameFn = std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)>;
// The installed FileSteps' rename, replacing the target.
int system_rename(const std::filesystem::path& from, const std::filesystem::path& to);

// Tries the rename up to six times, 60 ms apart, while it fails because the
// target is busy (EBUSY, ETXTBSY); any other failure ends at once. On failure
// the temporary file is removed and the error is "replace <target>" caused by
// the last rename error. After the rename the folder is flushed ("sync the
// folder <folder>" when that fails; the new content is in place by then).
// Without `rename` the installed FileSteps renames.
FileResult<void> replace_with_retries(
    const std::filesystem::path& temp, const std::filesystem::path& target, const RenameFn& rename = {});

// Renames a finished temporary file to a name nothing holds yet ("create
// <to>" caused by EEXIST when something does), then flushes the folder. The
// temporary file is removed on failure.
FileResult<void> place_new_file(const std::filesystem::path& temp, const std::filesystem::path& to);

// Flushes an open descriptor's data to the device and closes it.
FileResult<void> flush_and_close(UniqueFd descriptor);

// The file a write of `target` replaces: the target itself or, when it is a
// symbolic link, the end of the link's chain (which need not exist yet).
FileResult<std::filesystem::path> resolve_write_target(const std::filesystem::path& target);

// Gives an open new file the permission bits (and, where the system allows,
// the owner and group) of the file it is about to replace. Nothing happens
// when `target` does not exist.
FileResult<void> take_mode_of(int descriptor, const std::filesystem::path& target);

// Copies `from` into a new temporary file beside `to` with `from`'s
// permissions, flushed to the device; answers the temporary path. On failure
// nothing is left behind.
FileResult<std::filesystem::path> copy_to_temp_beside(
    const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace tn::atomic
