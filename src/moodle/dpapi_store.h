#pragma once

// The protected files of the application folder (moodle_login.dpapi,
// moodle_totp.dpapi): a secret box of platform::ProtectedData, staged in
// "<name>.dpapi.tmp" (0600, never through a link), flushed with its folder
// and renamed over the target. Errors are "<message> (0x%08X)".

#include "records/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tn::moodle {

Result<std::string> dpapi_protect(const std::string& plain);
// "Could not decrypt the sign-in." when the box holds no bytes.
Result<std::string> dpapi_unprotect(const std::string& box);
// One write of a path at a time; a failure leaves the target as it was.
Result<void> dpapi_store_write(const std::filesystem::path& target, const std::string& bytes);

// The plaintext of a protected file; nothing when it is not a regular file.
Result<std::optional<std::string>> dpapi_read(const std::filesystem::path& file);

bool regular_file_at(const std::filesystem::path& file);
// Deletes the file when it exists; a missing file is success.
Result<void> remove_if_present(const std::filesystem::path& file);

} // namespace tn::moodle
