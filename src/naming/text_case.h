#pragma once

// Text helpers shared by the naming rules and the keys built from paths.

#include <filesystem>
#include <string>
#include <string_view>

namespace tn::naming {

// Full Unicode lower-casing (root locale); bytes that are not UTF-8 become
// U+FFFD first.
std::string unicode_lower(std::string_view text);

// A path as UTF-8 text; a part that does not convert becomes U+FFFD.
std::string lossy_text(const std::filesystem::path& path);
std::string lossy_utf8(std::string_view bytes);

// A new random UUID (version 4) in its hyphenated lower-case form.
std::string new_uuid_text();

} // namespace tn::naming
