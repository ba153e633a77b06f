#pragma once

// The AI notebook web app's addresses: the canonical form of a notebook's
// address (the only form a link is stored or opened in), the account chosen
// through the "authuser" query parameter, and the view kept with a link.
// Every address goes through one parser (libcurl's URL API, which the
// program's other address rules use too).

#include "records/app/notebook_data.h"
#include "records/json/value.h"
#include "records/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tn::gnotebook {

// The Ask pane's view that shows the web app; looked up by label each time.
inline constexpr std::string_view kPaneLabel = "ask-notebook";

// "https://<web app host>/notebook/<id>" for an https address of the web app
// whose path is "/notebook/" and an id of ASCII letters, digits, "-" and "_";
// whatever follows the id, the query and the fragment are dropped.
std::optional<std::string> canonical_notebook_url(std::string_view address);

// The web app's home page, "https://<host>/".
std::string gnb_home_address();

// The address with its whole query replaced by "authuser=<account>" (the
// account trimmed and form-encoded; the fragment stays). Unchanged without an
// account, when the trimmed account has no "@" or holds white space, or when
// the address does not parse.
std::string with_authuser(const std::string& address, const std::optional<std::string>& account);

// The first "authuser" query parameter of an absolute address, read as an
// unsigned 32-bit decimal number.
std::optional<uint32_t> authuser_index_of(std::string_view address);

// An optional leading "+" and digits only, fitting 32 bits; the text is
// trimmed of white space first.
std::optional<uint32_t> read_u32_decimal(std::string_view text);

// The path of an absolute address (no scheme, host, query or fragment), or
// nothing when the text does not read as one.
std::optional<std::string> address_path(std::string_view address);

// The parser's text when the address does not read as an absolute one.
Result<void> check_address(std::string_view address);

// `tab` (any text) and `source` (a text that is not empty) of a page state.
app::GeminiView read_gemini_view(const json::Value& state);

// The three panels of a notebook page; only these names ever reach a page
// call, so no outside text is spliced into a script.
enum class Tab { Sources, Chat, Studio };
std::string_view tab_name(Tab tab);
// The tab of that exact name ("chat", "studio", "sources"; case counts).
std::optional<Tab> gnb_pane_tab(std::string_view text);

// Whether a UTF-8 text holds a white-space character anywhere.
bool holds_white_space(std::string_view text);

} // namespace tn::gnotebook
