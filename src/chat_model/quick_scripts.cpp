/*
 * Builds the JavaScript text that the quick ask evaluates in a chat page, each as one arrow
 * function called at once, so a `return` in the body becomes the expression's value. Most scripts
 * put a body after the reply library text through with_reply, so helpers such as owShown,
 * owSendButton and tnReplyCounts are defined in the same scope. The poll, snapshot, paste-or-drop
 * and focus scripts concatenate their own mix of the login-wall, composer, reply and quick-poll
 * libraries. baseline_script leaves its counts on `window`, where they outlive the call for the
 * poll script to read.
 */
#include "src/chat_model/quick_scripts.h"

#include "records/json/writer.h"
#include "src/chat_model/page_library_texts.h"
#include "src/chat_model/page_scripts.h"

namespace tn::chat_model {

namespace {

// Library names stay local to the one call, so repeated evaluations never clash. The body must end
// with a space or a semicolon, because it is joined straight to the closing "})()".
std::string with_reply(std::string_view body)
{
    return "(() => { " + std::string(reply_library()) + " " + std::string(body) + "})()";
}

} // namespace

std::string private_chat_script()
{
    // Labels are compared after trimming and lowercasing, so every entry in `names` must be lower
    // case, and hidden matches are skipped through owShown. A switch whose aria-pressed or
    // aria-checked is "true" is left alone, so running this twice never turns private mode back
    // off.
    return with_reply(
        "const names = ['use incognito', 'incognito', 'temporary chat', 'ideiglenes csevegés', 'inkognitó mód']; "
        "const el = Array.from(document.querySelectorAll('button[aria-label], a[aria-label]')).find((e) => "
        "owShown(e) && names.includes(String(e.getAttribute('aria-label')).trim().toLowerCase())); "
        "if (!el) return false; if (el.getAttribute('aria-pressed') === 'true' || "
        "el.getAttribute('aria-checked') === 'true') return false; el.click(); return true; ");
}

std::string baseline_script()
{
    // Each call replaces the whole `window.__tnQuick` object, so only the latest baseline is kept.
    return with_reply("window.__tnQuick = { before: tnReplyCounts() }; return true; ");
}

std::string quick_send_click_script()
{
    // A disabled button is reported as false rather than clicked, because a click would have no
    // effect while the page blocks sending.
    return with_reply("const b = owSendButton(); if (!b || b.disabled) return false; b.click(); return true; ");
}

std::string poll_script()
{
    // The value is whatever tnQuickPoll returns, after all three libraries are defined in one
    // scope.
    return "(() => { " + login_wall_library() + " " + std::string(reply_library()) + " "
        + std::string(quick_poll_library_text()) + " return tnQuickPoll(); })()";
}

std::string snapshot_script()
{
    // `outline` writes one line per child element, up to maxChildren of them. Each line has the
    // tag, at most four classes, and the data- and aria- attributes with values cut to 30
    // characters, then ` :: ` and the innerText with newlines flattened, cut to maxText. It
    // recurses while depth < maxDepth. The reply shape uses (0, 100000, 50, 3), which gives levels
    // 0 to 3. The turn uses (1, 12, 40, 4), which gives levels 1 to 4, indented from two spaces.
    // className is read only when it is a string, because SVG elements expose an object there.
    return "(() => { " + std::string(composer_library()) + " " + std::string(reply_library())
        + " const outline = (el, depth, maxChildren, maxText, maxDepth) => { let out = ''; "
          "const kids = Array.from(el.children).slice(0, maxChildren); for (const c of kids) { "
          "let line = '  '.repeat(depth) + c.tagName.toLowerCase(); const cls = typeof c.className === 'string' ? "
          "c.className.trim() : ''; if (cls) line += '.' + cls.split(/\\s+/).slice(0, 4).join('.'); "
          "for (const a of Array.from(c.attributes)) { if (a.name.startsWith('data-') || a.name.startsWith('aria-')) "
          "line += '[' + a.name + '=' + a.value.slice(0, 30) + ']'; } "
          "line += ' :: ' + String(c.innerText || '').replace(/\\n/g, ' ').slice(0, maxText); out += line + '\\n'; "
          "if (depth < maxDepth) out += outline(c, depth + 1, maxChildren, maxText, maxDepth); } return out; }; "
          "const box = owBox(); const replies = {}; for (const s of tnReplySel) replies[s] = "
          "document.querySelectorAll(s).length; const thinking = tnThinking(); "
          "const turnEl = tnLastTurn() || (() => { const all = document.querySelectorAll('model-response, "
          ".font-claude-response, [data-message-author-role=\"assistant\"]'); return all.length ? all[all.length - 1] "
          ": null; })(); let reply = null; for (const s of tnReplySel) { const all = document.querySelectorAll(s); "
          "if (all.length) { reply = { selector: s, shape: outline(tnReplyEl(all[all.length - 1]), 0, 100000, 50, 3) "
          "}; break; } } const buttons = Array.from(document.querySelectorAll('button[aria-label]')).filter((b) => "
          "!/^more options for /i.test(b.getAttribute('aria-label'))).slice(0, 40).map((b) => "
          "b.getAttribute('aria-label') + (b.disabled ? ' (disabled)' : '')); "
          "const tail = document.body ? String(document.body.innerText || '').slice(-400) : ''; "
          "return { url: String(location.href), title: document.title, ready: document.readyState, focus: "
          "document.hasFocus(), visibility: document.visibilityState, box: box ? String(box.innerText || box.value "
          "|| '').slice(0, 160) : null, replies, stop: owStopVisible(), turnBusy: tnTurnBusy(), thinking: thinking ? "
          "thinking.slice(0, 120) : '', turn: turnEl ? turnEl.tagName.toLowerCase() + '\\n' + outline(turnEl, 1, 12, "
          "40, 4) : null, pageError: tnPageError(), send: !!owSendButton(), reply, buttons, tail }; })()";
}

std::string_view image_input_finder()
{
    // The preference order is: accepts that name image or png and take several files, then any
    // that name image or png, then no accept or one mentioning image, png or * with multiple, then
    // those alone. Disabled inputs never count. For example, with a multi "application/pdf" input
    // and a single input with no accept, the fourth test picks the second input.
    return "(() => { const inputs = Array.from(document.querySelectorAll('input[type=\"file\"]')).filter((i) => "
           "!i.disabled); const accept = (i) => String(i.getAttribute('accept') || ''); const names = (i) => "
           "/image|png/i.test(accept(i)); const takes = (i) => !accept(i) || /image|png|\\*/i.test(accept(i)); "
           "return inputs.find((i) => names(i) && i.multiple) || inputs.find(names) || inputs.find((i) => takes(i) "
           "&& i.multiple) || inputs.find(takes) || null; })()";
}

std::string_view file_input_survey_script()
{
    return "(() => { const all = Array.from(document.querySelectorAll('input[type=\"file\"]')); if (!all.length) "
           "return 'none'; return all.map((i) => (i.getAttribute('accept') || '*') + (i.multiple ? ' multi' : '') + "
           "(i.disabled ? ' disabled' : '')).join(' | '); })()";
}

std::string paste_or_drop_script(const json::Value& payloads, std::string_view mode)
{
    // Each payload needs b64, name and mime fields, because they are read as written. Both values
    // are embedded as compact JSON, so quotes in the mode or the names are escaped. atob yields
    // one char per byte (0 to 255), and each is copied into a Uint8Array. The box is focused
    // before any event. A drop sends dragenter, dragover and drop in that order, at the centre of
    // the box's rectangle, with one shared DataTransfer.
    return "(() => { " + std::string(composer_library()) + " const payloads = " + json::write_compact(payloads)
        + "; const mode = " + json::write_compact(json::Value(mode))
        + "; const box = owBox(); if (!box) return 'nobox'; const dt = new DataTransfer(); "
          "for (const p of payloads) { const raw = atob(p.b64); const bytes = new Uint8Array(raw.length); "
          "for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i); "
          "dt.items.add(new File([bytes], p.name, { type: p.mime, lastModified: Date.now() })); } box.focus(); "
          "if (mode === 'paste') { box.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, "
          "cancelable: true })); return 'pasted'; } const r = box.getBoundingClientRect(); const x = r.left + "
          "r.width / 2; const y = r.top + r.height / 2; for (const type of ['dragenter', 'dragover', 'drop']) "
          "box.dispatchEvent(new DragEvent(type, { dataTransfer: dt, bubbles: true, cancelable: true, clientX: x, "
          "clientY: y })); return 'dropped'; })()";
}

std::string focus_box_script()
{
    // `!!box` turns the element or null into a plain boolean.
    return "(() => { " + std::string(composer_library())
        + " const box = owBox(); if (box) box.focus(); return !!box; "
          "})()";
}

} // namespace tn::chat_model
