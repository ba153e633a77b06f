#pragma once

// The panes' host keys and their sites: labels, start addresses, profile
// folders and the hosts a conversation may be loaded from. Any key outside
// the table behaves as "claude".

#include "records/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tn::chat_model {

// "chatgpt", "claude", "gemini", "calendar" or "notebook"; any other text is "claude".
std::string pane_key(std::string_view host);
// "ask-" + the pane key.
std::string assistant_label(std::string_view host);
// "quick-gemini", "quick-chatgpt", and "quick-claude" for every other key.
std::string quick_webview_label(std::string_view host);
// The profile folder's name: "notebook" shares "gemini"'s.
std::string profile_name(std::string_view host);

// The https address a pane of that key starts at; the notebook pane's is the
// AI notebook's home page for the remembered account.
Result<std::string> start_address(std::string_view host);
// The start address of a hidden quick view: Gemini's "/app", ChatGPT's "/",
// Claude's "/new" for every other key.
std::string quick_start_address(std::string_view host);

// An address split as far as the panes look at it.
struct Address {
    std::string scheme; // lower case
    std::string host; // lower case
    std::string path;
};
// The parser's own text when the text is not an absolute address.
Result<Address> parse_address(std::string_view text);

// https, and the host is one the key's site is served from.
bool chat_site_host_matches(const Address& address, std::string_view host);

// <application folder>/browser/<profile>, made (with browser/) mode 0700;
// the file system's text on failure.
Result<std::filesystem::path> profile_folder(const std::filesystem::path& app_root, std::string_view profile);

// The user agent every pane, quick view and the Google page present.
inline constexpr std::string_view kPaneUserAgent
    = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 "
      "Safari/537.36";

} // namespace tn::chat_model
