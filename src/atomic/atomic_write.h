#pragma once

// Replacing a file's whole content without ever leaving a half-written file
// under its name: write a temporary file beside it, flush it to the device,
// keep a backup copy when asked, rename it over the target. Also the reader
// of small whole files and the pieces the streamed note save reuses.

#include "records/unique_fd.h"
#include "src/atomic/file_error.h"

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
// Copies the target into its backup slot, replacing the older backup.
FileResult<void> backup_existing_file(const std::filesystem::path& target);
// Backs up when the target exists; a failure prints one standard-error line
// and is otherwise ignored. Then removes the old-style "<name>.bak" beside it.
void backup_before_replace(const std::filesystem::path& target);

// A rename that answers 0 or an errno value; injectable for tests.
using RenameFn = std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)>;
int system_rename(const std::filesystem::path& from, const std::filesystem::path& to);

// Tries the rename up to six times, 60 ms apart, while it fails because the
// target is busy (EBUSY, ETXTBSY); any other failure ends at once. On failure
// the temporary file is removed and the error is "replace <target>" caused by
// the last rename error.
FileResult<void> replace_with_retries(
    const std::filesystem::path& temp, const std::filesystem::path& target, const RenameFn& rename = system_rename);

// Flushes an open descriptor's data to the device and closes it.
FileResult<void> flush_and_close(UniqueFd descriptor);

} // namespace tn::atomic
