/*
 * Builds the JavaScript text that page_eval runs. The libraries come from compiled-in texts, with
 * placeholder marks swapped for configured hosts. Each step script wraps the libraries it needs
 * and a body in a self-invoking function, and writes caller values into it as compact JSON so that
 * any string arrives as a valid literal. attach_wait_script and attach_check_script share one
 * polling body and differ in try count and in the held-file check.
 */
#include "src/chat_model/page_scripts.h"

#include "config/chat_sites.h"
#include "records/json/writer.h"
#include "src/chat_model/page_library_texts.h"

namespace tn::chat_model {

namespace {

// Only the first occurrence of a mark is replaced, both here and in model_picker_library.
constexpr std::string_view kHostMark = "__TN_GOOGLE_SIGN_IN_HOST__";

std::string literal(const json::Value& value)
{
    return json::write_compact(value);
}

// Each try reads owCount(marks) and succeeds when any count exceeds before[k] (a missing or
// non-number entry counts as 0) or owChips() exceeds chips0. Tries are 300 ms apart: 16 tries wait
// about 4.8 s and 8 tries about 2.4 s.
std::string wait_body(
    const json::Value& marks, const json::Value& before, const json::Value& chips0, int tries, bool held_counts)
{
    std::string body = "const marks = " + literal(marks) + "; const before = " + literal(before)
        + "; const chips0 = " + literal(chips0) + "; for (let i = 0; i < " + std::to_string(tries)
        + "; i++) { const counts = owCount(marks); if (counts.some((n, k) => n > (Array.isArray(before) && typeof "
          "before[k] === 'number' ? before[k] : 0))) return true; if (owChips() > chips0) return true; ";
    if (held_counts)
        body += "if (owHeld(marks) > 0) return true; ";
    body += "await owSleep(300); } return false; ";
    return "(async () => { " + std::string(composer_library()) + " " + body + "})()";
}

} // namespace

std::string login_wall_library()
{
    std::string text(login_wall_library_text());
    size_t at = text.find(kHostMark);
    // Here the host goes in as raw text, unlike in model_picker_library, where it goes in as the
    // inside of a JSON string.
    if (at != std::string::npos)
        text.replace(at, kHostMark.size(), config::chat_sites().google_sign_in_host);
    return text;
}

std::string_view composer_library()
{
    return composer_library_text();
}

std::string_view reply_library()
{
    return reply_library_text();
}

std::string model_picker_library()
{
    std::string text(model_picker_library_text());
    for (auto [mark, host] :
        { std::pair<std::string_view, const std::string*> { "__TN_CLAUDE_HOST__", &config::chat_sites().claude_host },
            std::pair<std::string_view, const std::string*> {
                "__TN_GEMINI_HOST__", &config::chat_sites().gemini_host } }) {
        size_t at = text.find(mark);
        if (at != std::string::npos) {
            // Written as the inside of a string literal: the host's JSON form without its quotes.
            std::string literal_text = json::write_compact(json::Value(*host));
            text.replace(at, mark.size(), literal_text.substr(1, literal_text.size() - 2));
        }
    }
    return text;
}

// `call` is spliced as raw JavaScript, not as a JSON literal, so it must be a complete expression.
std::string composer_call_script(std::string_view call)
{
    return "(() => { " + std::string(composer_library()) + " " + model_picker_library() + " return " + std::string(call)
        + "; })()";
}

// Checks for a sign-in wall on every pass and once more after the loop, polling for the box every
// 400 ms for up to 15000 ms. The returned centre is in viewport coordinates, and before and chips
// are the baselines that the attach scripts compare against.
std::string find_box_script(const json::Value& marks)
{
    std::string body = "const marks = " + literal(marks)
        + "; const url = () => String(location.href); const start = Date.now(); let box = null; "
          "while (Date.now() - start < 15000) { if (owLoginWall()) return { found: false, signin: true, url: url() }; "
          "box = owBox(); if (box) break; await owSleep(400); } "
          "if (owLoginWall()) return { found: false, signin: true, url: url() }; "
          "if (!box) return { found: false, signin: false, url: url() }; "
          "box.scrollIntoView({ block: 'nearest' }); box.focus(); const r = box.getBoundingClientRect(); "
          "return { found: true, x: r.left + r.width / 2, y: r.top + r.height / 2, before: owCount(marks), "
          "chips: owChips() }; ";
    return "(async () => { " + login_wall_library() + " " + std::string(composer_library()) + " " + body + "})()";
}

// A textarea gets its value through the prototype's own setter plus a bubbling input event, so
// page code that tracks the value sees the change; appended text goes after a newline. Other boxes
// have their contents selected, collapsed to the end when appending, and receive insertText.
std::string type_text_script(std::string_view text, bool replace)
{
    std::string body = "const text = " + literal(json::Value(text))
        + "; const replace = " + (replace ? "true" : "false")
        + "; const box = owBox(); if (!box) return false; box.focus(); "
          "if (box.tagName === 'TEXTAREA') { "
          "const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set; "
          "const old = box.value; setter.call(box, old && !replace ? old + '\\n' + text : text); "
          "box.dispatchEvent(new Event('input', { bubbles: true })); return true; } "
          "const selection = window.getSelection(); const range = document.createRange(); "
          "range.selectNodeContents(box); selection.removeAllRanges(); selection.addRange(range); "
          "if (!replace) selection.collapseToEnd(); return document.execCommand('insertText', false, text); ";
    return "(async () => { " + std::string(composer_library()) + " " + body + "})()";
}

std::string attach_wait_script(const json::Value& marks, const json::Value& before, const json::Value& chips0)
{
    return wait_body(marks, before, chips0, 16, false);
}

std::string attach_check_script(const json::Value& marks, const json::Value& before, const json::Value& chips0)
{
    return wait_body(marks, before, chips0, 8, true);
}

// The sign-in wall is checked first, so a signed-out page answers "out" even while it is still
// loading.
std::string chat_status_script()
{
    return "(() => { " + login_wall_library() + " " + std::string(composer_library())
        + " if (owLoginWall()) return 'out'; if (document.readyState !== 'complete') return 'wait'; "
          "return owBox() ? 'in' : 'wait'; })()";
}

std::string_view selection_script()
{
    return "String(window.getSelection ? window.getSelection().toString() : '')";
}

std::string click_stop_script()
{
    return "(() => { " + std::string(reply_library())
        + " const btn = owStopButton(); if (btn) btn.click(); return !!btn; })()";
}

std::string send_ready_script()
{
    return "(() => { " + std::string(reply_library())
        + " const b = owSendButton(); return !!b && !b.disabled && b.getAttribute('aria-disabled') !== 'true'; })()";
}

// The three answers tell a missing button (false) from a disabled one ("disabled"), which is never
// clicked.
std::string send_click_script()
{
    return "(() => { " + std::string(reply_library())
        + " const b = owSendButton(); if (!b) return false; "
          "if (b.disabled || b.getAttribute('aria-disabled') === 'true') return 'disabled'; b.click(); return true; "
          "})()";
}

// A file input with no accept attribute is kept; otherwise its accept value must match one of the
// listed patterns, ignoring case.
std::string_view file_input_finder()
{
    return "(() => { const inputs = Array.from(document.querySelectorAll('input[type=\"file\"]')).filter((input) => "
           "{ const accept = input.getAttribute('accept') || ''; return !input.disabled && (!accept || "
           "/pdf|application|\\*|\\.md|text/i.test(accept)); }); return inputs.find((input) => input.multiple) || "
           "inputs[0] || null; })()";
}

} // namespace tn::chat_model
