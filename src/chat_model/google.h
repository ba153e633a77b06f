#pragma once

// Linking a Google account: the sign-in page in the child view
// "google-page" with a profile of its own, and the linked address kept in
// google.json in the application folder ({"email", "pending"}).

#include "records/app/answers.h"
#include "records/app/state_files.h"
#include "records/result.h"
#include "src/platform/child_webviews.h"
#include "src/state/app_paths.h"

#include <optional>
#include <string>
#include <string_view>

namespace tn::chat_model {

inline constexpr std::string_view kGooglePageLabel = "google-page";

// The default record when the file is missing or unreadable.
app::Stored read_google_json(const state::AppState& paths);
Result<void> write_google_json(const state::AppState& paths, const app::Stored& stored);

// Trimmed and ASCII lower-cased, when it is a plausible address: an at-sign
// not first, at most 200 bytes, no space, a domain with a dot that neither
// begins nor (with the address) ends with a dot, and only ASCII letters,
// digits and + - . @ _.
std::optional<std::string> normalize_google_email(std::string_view text);

app::GoogleStatus google_status(const state::AppState& paths);
// "Removed from this computer."; the file is gone (any failure ignored) and
// the page closed.
std::string google_forget(const state::AppState& paths);
// Raises the generation and closes the page.
void google_hide();
// Opens the sign-in page at the rectangle (at least 200 x 200), or places
// and shows the open one; marks a sign-in pending while none is linked.
Result<void> google_show(const state::AppState& paths, const platform::ViewRect& rect);
// Reads the signed-in address from the page and links it; the normalised
// address.
Result<std::string> google_capture(const state::AppState& paths);

// The page's address scan: the first address in data-email or
// data-identifier attributes, else in aria-labels, else in the first 8000
// characters of the page's text; "" when none.
std::string_view google_address_scan_script();

} // namespace tn::chat_model
