#pragma once

// The blocking work of the media commands. Each answers a StoredMedia, a
// result, or the short error code the front end looks up ("file-missing",
// "file-save-failed", "file-open-failed", ...). All of them may run on any
// worker thread at the same time.

#include "records/result.h"
#include "records/small.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tn::attachments {

// 100 MiB: the most `media_put` and `media_import` accept (equal is fine).
inline constexpr uint64_t kMediaLimit = 104'857'600;

// The "x-ext" header's value when it is printable ASCII or tabs, else "bin"
// (no header: "bin"; an empty value stays empty for the store to settle).
std::string media_put_extension(const std::optional<std::string>& header);

// Stores the bytes under their content key; fails with the store's message.
Result<StoredMedia> media_put_task(std::string_view bytes, std::string_view extension);

// Stores the clipboard's picture as PNG; nothing when it holds none (or no
// clipboard is installed).
Result<std::optional<StoredMedia>> clipboard_image_task();

// Imports a chosen file under its own name: "file-missing", "file-folder",
// "file-too-large", "file-unreadable".
Result<StoredMedia> import_media_path(const std::filesystem::path& path);

// Writes the whole medium to `dest` atomically: "file-save-failed".
Result<void> media_save_as_task(std::string_view key, const std::filesystem::path& dest);

enum class OpenHow { Opened, Shown };

// Copies the medium into "Tessarine open files/<16 hex of its SHA-256>/<name>"
// of the user's private temporary folder and opens it, or, for programs,
// scripts and files with an executable bit, only shows it in the file
// manager: "file-open-failed".
Result<OpenHow> open_attachment_files(std::string_view key, std::string_view name);

// "$TMPDIR/tessarine-<uid>" (else /tmp), created mode 0700 and refused when
// it is a link, not a folder, not the user's own or open to others.
Result<std::filesystem::path> private_temp_folder();
// Its "Tessarine open files"; the start-up removes it whole.
Result<std::filesystem::path> open_files_folder();

} // namespace tn::attachments
