/*
 * Drives an Ask pane's chat page to take notes and a question. The notes become files and their
 * paths go on the clipboard. A script locates the message box, and the files go to its file input
 * or are dropped on it with drag events. The text is then typed and, when asked, the send button
 * is clicked or Enter pressed. Every page action runs through the bridge's page_eval and
 * devtools_call. Once the box is found, most failures only shape the AttachResult flags and do not
 * end the call.
 */
#include "src/chat_model/attach.h"

#include "records/text/white_space.h"
#include "src/chat_model/bridge.h"
#include "src/chat_model/page_scripts.h"
#include "src/chat_model/sites.h"
#include "src/chat_model/steps.h"
#include "src/platform/child_webviews.h"

#include <chrono>

namespace tn::chat_model {

namespace {

using namespace std::chrono_literals;

void focus_pane(const std::string& label)
{
    if (auto views = platform::child_webviews())
        (void)views->focus(label);
}

// Missing or non-number values count as 0, so a drop lands at (0, 0) when the box script gives no
// position.
double number_or_zero(const json::Value* value)
{
    return value && value->is_number() ? value->as_number() : 0.0;
}

// The note's own reasons (not saved, too large, unreadable) tell the user
// what to do; an export's or a library's text does not.
std::string attach_failure_text(const std::string& text)
{
    for (std::string_view kept : { "This note isn't saved yet, so it can't be attached.",
             "This note is too large to attach.", "Couldn't read this note." })
        if (text == kept)
            return text;
    return "Couldn't prepare this note.";
}

// Sends dragEnter, dragOver and drop in that order at one point with the same file list. The first
// failing call returns false, so no drop follows a failed enter.
bool drop_files(const WebView& view, double x, double y, const json::Array& paths)
{
    for (const char* type : { "dragEnter", "dragOver", "drop" }) {
        json::Object data;
        data.set("items", json::Value(json::Array()));
        data.set("files", json::Value(paths));
        data.set("dragOperationsMask", json::Value(1));
        json::Object params;
        params.set("type", json::Value(type));
        params.set("x", json::Value(x));
        params.set("y", json::Value(y));
        params.set("data", json::Value(std::move(data)));
        if (!devtools_call(view, "Input.dispatchDragEvent", json::Value(std::move(params))))
            return false;
    }
    return true;
}

bool is_true(const Result<json::Value>& answer)
{
    return answer && answer->is_bool() && answer->as_bool();
}

// Waits (about 29 s at most, 400 ms apart) for the send button to be ready.
void wait_for_send_button(const WebView& view)
{
    std::string ready = send_ready_script();
    // The deadline reads the bridge clock, so a test clock can end the wait at once. When the
    // button never gets ready, the function simply returns and the click is tried anyway.
    auto start = clock()->now();
    while (clock()->now() - start <= 29s) {
        if (is_true(page_eval(view, ready)))
            return;
        pause_for(400ms);
    }
}

} // namespace

Result<app::AttachResult> assistant_attach(const AttachRequest& request)
{
    // Preparation errors are reduced to a fixed set of texts by attach_failure_text.
    auto made = prepare_attachments(request.note_paths, AttachmentSet::Full);
    if (!made)
        return Error(attach_failure_text(made.error().text()));
    PreparedAttachments prepared = made.release_value();
    app::AttachResult result;
    result.notice = prepared.notice;
    std::vector<std::string> paths;
    json::Array path_values;
    json::Array marks;
    for (const auto& file : prepared.files) {
        // Each path without its verbatim prefix goes to the clipboard and the drop. The file's
        // stem is the mark the page scripts look for, and its file name is what gets reported.
        paths.push_back(strip_verbatim_prefix(file));
        path_values.emplace_back(paths.back());
        result.files.push_back(file.filename().string());
        marks.emplace_back(file.stem().string());
    }
    // An empty file list skips the clipboard.
    if (!paths.empty() && !set_clipboard_files(paths))
        return Error("Couldn't copy the files to the clipboard.");

    std::string label = assistant_label(request.host);
    auto view = find_webview(label);
    if (!view)
        return chat_pane_not_open_error();
    focus_pane(label);

    // A script error here is returned as an error; a box that is not found returns the result so
    // far with found_box false.
    json::Value box = TRY(page_eval(*view, find_box_script(json::Value(marks))));
    const json::Value* found = box.find("found");
    if (!found || !found->is_bool() || !found->as_bool())
        return result;
    result.found_box = true;
    const json::Value* before_value = box.find("before");
    const json::Value* chips_value = box.find("chips");
    json::Value before = before_value ? *before_value : json::Value();
    // A missing "before" becomes null and a missing "chips" becomes 0 for the check script.
    json::Value chips = chips_value ? *chips_value : json::Value(0);
    double x = number_or_zero(box.find("x"));
    double y = number_or_zero(box.find("y"));
    std::string check = attach_check_script(json::Value(marks), before, chips);

    // The file input is tried first; on success the check runs, its answer is ignored, and
    // attached is set. Only when the input is missing or fails are the files dropped at the box's
    // point, and then the check's answer decides attached.
    if (paths.empty()) {
        result.attached = true;
    } else if (is_true(set_file_input_files(*view, paths, file_input_finder()))) {
        (void)page_eval(*view, check);
        result.attached = true;
    } else if (drop_files(*view, x, y, path_values)) {
        result.attached = is_true(page_eval(*view, check));
    }

    std::string text = std::string(text::trim_white_space(request.text));
    if (!text.empty())
        TRY(page_eval(*view, type_text_script(text, false)));

    // Sends only when attaching worked and there is text or a file to send. With files, it first
    // waits for the send button to be ready.
    if (request.send && result.attached && !(text.empty() && paths.empty())) {
        if (!paths.empty())
            wait_for_send_button(*view);
        auto clicked = page_eval(*view, send_click_script());
        // A click that could not be evaluated pressed nothing; a button that
        // stayed disabled sent nothing, though Enter is still tried.
        result.sent = clicked.is_ok();
        // A click answered false or "disabled" falls back to Enter. Sent then stays true only for
        // a false answer, so "disabled" is reported as not sent even after Enter.
        if (clicked
            && ((clicked->is_bool() && !clicked->as_bool())
                || (clicked->is_string() && clicked->as_string() == "disabled"))) {
            press_enter(*view);
            result.sent = clicked->is_bool();
        }
    }
    focus_pane(label);
    return result;
}

} // namespace tn::chat_model
