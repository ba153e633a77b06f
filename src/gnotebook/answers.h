#pragma once

// Questions to the AI notebook in the pane and its answers: typing and
// sending a question, how far the answers have come, the last answer as
// text (preferably the Markdown the page's own Copy gives) and the file the
// last citation opens. Nothing is kept between calls; the state is the page's.

#include "records/json/value.h"
#include "records/result.h"

#include <string>

namespace tn::gnotebook {

// Types the question into the chat box and presses send once the page lets
// it; "Gemini Notebook would not send the question." when the send button
// stays disabled for 5 s. Does not wait for the answer.
Result<void> gnb_ask(const std::string& text);

// The page's "reply()" object as it came: count, done, busy.
Result<json::Value> gnb_reply();

// The last answer: what the page's Copy puts on the system clipboard (only
// a text put there after the click; the user's clipboard is given back), or
// the answer's rendered text when that gives nothing.
Result<std::string> gnb_last_answer();

// Opens the last citation on the page and answers the file name the source
// viewer then shows.
Result<std::string> gnb_show_source();

inline constexpr std::string_view kWouldNotSend = "Gemini Notebook would not send the question.";
inline constexpr std::string_view kNoAnswerYet = "There is no answer yet.";
inline constexpr std::string_view kNoCitation = "The last answer has no citation.";
inline constexpr std::string_view kSourceNotOpened = "Notebook didn't open the cited source.";

} // namespace tn::gnotebook
