#pragma once

// Handing notes and a question to the chat in an Ask pane as a user would:
// the notes prepared as files (full set) and put on the clipboard, then
// given to the page's file input or dropped on its message box, the question
// typed and, when asked, sent.

#include "records/app/answers.h"
#include "records/result.h"

#include <string>
#include <vector>

namespace tn::chat_model {

struct AttachRequest {
    std::string host;
    std::vector<std::string> note_paths;
    std::string text;
    bool send = false;
};

// Which steps worked; a sign-in wall or a missing message box is an answer
// (found_box false), not an error.
Result<app::AttachResult> assistant_attach(const AttachRequest& request);

} // namespace tn::chat_model
