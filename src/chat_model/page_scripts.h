#pragma once

// The page libraries, compiled in from page-scripts/, and the step scripts
// built from them. A step script is one self-contained expression: "(() => {"
// or "(async () => {", the libraries it needs, a short body with its values
// spliced in as JSON literals, "})()". Evaluated with page_eval, it answers
// plain JSON and leaves nothing behind in the page.

#include "records/json/value.h"

#include <string>
#include <string_view>

namespace tn::chat_model {

// The libraries' texts. The login-wall library carries the configured Google
// sign-in host.
std::string login_wall_library();
std::string_view composer_library();
std::string_view reply_library();
// The model-picker library, with the Claude and Gemini hosts of the site
// configuration written in.
std::string model_picker_library();
// "(() => { " composer library, model-picker library " return " call "; })()".
std::string composer_call_script(std::string_view call);

// {found: false, signin, url} or {found: true, x, y, before, chips}; waits up
// to 15 s for the message box, stopping at a sign-in wall.
std::string find_box_script(const json::Value& marks);
// Puts the text into the message box (after what it holds unless
// `replace`); true when typed, false without a box.
std::string type_text_script(std::string_view text, bool replace);
// True once a mark's count or the chip count grows, false after 16 tries
// 300 ms apart.
std::string attach_wait_script(const json::Value& marks, const json::Value& before, const json::Value& chips0);
// The same with 8 tries and a third sign: a file input holds a marked file.
std::string attach_check_script(const json::Value& marks, const json::Value& before, const json::Value& chips0);
// "out" at a sign-in wall, "wait" while loading or without a box, else "in".
std::string chat_status_script();
// The page's selected text, "" when none.
std::string_view selection_script();
// Clicks the stop button when there is one; whether there was one.
std::string click_stop_script();
// Whether the send button is there and enabled.
std::string send_ready_script();
// Clicks the send button: true; false when there is none; "disabled" when
// it is there but disabled (nothing is clicked).
std::string send_click_script();
// The file input to give files: not disabled, taking PDFs, Markdown or any
// file; one that takes several first.
std::string_view file_input_finder();

} // namespace tn::chat_model
