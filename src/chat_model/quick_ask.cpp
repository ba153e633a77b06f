/*
 * Runs one question through a chat site's quick view, from opening the view to the last "quick"
 * event. run_quick_ask builds a Run holding the app, the request, the run's ticket, the log path,
 * the view and the latest message-box search, and passes it to each step in turn: reaching the
 * page, finding the box, attaching files, typing, sending, then poll_reply. poll_reply compares
 * the ticket with quick_run_counter before each poll, so a newer run or a stop makes it finish
 * with what it has. Events leave through write_event as compact JSON, and each decisive step is
 * logged with a page snapshot through step.
 */
#include "src/chat_model/quick_ask.h"

#include "config/chat_sites.h"
#include "records/json/reader.h"
#include "records/json/writer.h"
#include "records/text/white_space.h"
#include "src/chat_model/bridge.h"
#include "src/chat_model/page_loads.h"
#include "src/chat_model/page_scripts.h"
#include "src/chat_model/picker.h"
#include "src/chat_model/prepare.h"
#include "src/chat_model/quick_log.h"
#include "src/chat_model/quick_scripts.h"
#include "src/chat_model/quick_views.h"
#include "src/chat_model/sites.h"
#include "src/chat_model/steps.h"
#include "src/platform/child_webviews.h"

#include <chrono>

namespace tn::chat_model {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What one run carries from step to step.
struct Run {
    platform::AppHandle* app = nullptr;
    // A reference: a Run must not outlive the request given to run_quick_ask.
    const QuickAskRequest& request;
    // The counter's value just after this run bumped it; once the counter moves on, this run's
    // polling ends.
    uint64_t ticket = 0;
    std::filesystem::path log;
    WebView view;
    json::Value box; // the latest message-box search
};

// Answers a reference to a static null for non-objects and missing keys, so callers can test the
// result without checking for a lookup failure first.
const json::Value& member(const json::Value& value, std::string_view key)
{
    static const json::Value null;
    const json::Value* found = value.is_object() ? value.find(key) : nullptr;
    return found ? *found : null;
}

// Only a JSON boolean true counts; the string "true" or the number 1 gives false.
bool true_at(const json::Value& value, std::string_view key)
{
    const json::Value& v = member(value, key);
    return v.is_bool() && v.as_bool();
}

// A key holding a number, bool or null gives nothing, just as a missing key does.
std::optional<std::string> text_at(const json::Value& value, std::string_view key)
{
    const json::Value& v = member(value, key);
    return v.is_string() ? std::optional<std::string>(v.as_string()) : std::nullopt;
}

// A failed evaluation is logged as its error text written as a JSON string, so the log shows
// either the page's answer or why there was none.
std::string compact(const Result<json::Value>& answer)
{
    return answer ? json::write_compact(answer.value()) : json::write_compact(json::Value(answer.error().text()));
}

// The first `count` characters (code points) of UTF-8 text.
std::string first_chars(const std::string& text, size_t count)
{
    // Counts lead bytes (any byte not of the form 10xxxxxx) and stops on the lead byte of
    // character count+1, so the cut never splits a sequence; for "héllo" and 2 it stops at byte 3
    // and gives "hé". Shorter text comes back whole.
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == count)
            break;
    }
    return text.substr(0, at);
}

// Removes every trailing slash, so ".../c/abc/" and ".../c/abc" compare equal; "/" becomes "".
std::string without_trailing_slashes(std::string text)
{
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// With no app this does nothing. The keys are always written in the same order, and each missing
// optional is written as JSON null.
void write_event(platform::AppHandle* app, uint64_t id, std::string_view text, bool done,
    const std::optional<std::string>& error, const std::optional<std::string>& url,
    const std::optional<std::string>& thinking)
{
    if (!app)
        return;
    json::Writer out(json::Writer::Style::Compact);
    auto optional_text = [&](const std::optional<std::string>& value) {
        if (value)
            out.string(*value);
        else
            out.null();
    };
    out.begin_object();
    out.key("id");
    out.number(id);
    out.key("text");
    out.string(text);
    out.key("done");
    out.boolean(done);
    out.key("error");
    optional_text(error);
    out.key("url");
    optional_text(url);
    out.key("thinking");
    optional_text(thinking);
    out.end_object();
    app->emit_json("quick", out.take(), platform::EventTarget::MainWindow);
}

void step(const Run& run, const std::string& label)
{
    quick_ask_step(run.log, run.view, label);
}

// A staged file: a regular file inside the cache's chat folder once links
// are resolved. Pictures come only from the program's own staging there; a
// path from anywhere else (a note's saved card, a crafted call) is skipped.
std::optional<std::filesystem::path> staged_file(const std::string& entry)
{
    // Surrounding white space is trimmed first; an entry that is empty after trimming is skipped.
    std::string trimmed(text::trim_white_space(entry));
    if (trimmed.empty())
        return std::nullopt;
    std::error_code error;
    // canonical resolves links and ".." parts and fails for a missing file, so a link is judged by
    // where it points.
    std::filesystem::path resolved = std::filesystem::canonical(trimmed, error);
    if (error || !std::filesystem::is_regular_file(resolved, error))
        return std::nullopt;
    std::filesystem::path folder = std::filesystem::canonical(chat_folder(), error);
    if (error)
        return std::nullopt;
    // A component-wise prefix test: "/cache/chat2/x" does not count as inside "/cache/chat". The
    // second test also requires at least one component past the folder, so the folder itself is
    // rejected.
    auto [folder_end, inside] = std::mismatch(folder.begin(), folder.end(), resolved.begin(), resolved.end());
    if (folder_end != folder.end() || inside == resolved.end())
        return std::nullopt;
    return resolved;
}

// paths are the strings handed to the page and the browser (verbatim prefix removed), files the
// same files for reading payloads, and names the stems the attach wait looks for. names can hold
// fewer entries than paths when a file has no stem.
struct Attachments {
    std::vector<std::string> paths;
    json::Array names;
    std::vector<std::filesystem::path> files;
};

void add_attachment(Attachments& out, const std::filesystem::path& file)
{
    out.paths.push_back(strip_verbatim_prefix(file));
    out.files.push_back(file);
    if (file.has_stem())
        out.names.emplace_back(file.stem().string());
}

// Prepared note files come first, then staged files in request order. If preparation fails, none
// of the notes' files are attached and no error reaches the run.
Attachments collect_attachments(const QuickAskRequest& request)
{
    Attachments out;
    if (!request.note_paths.empty()) {
        auto prepared = prepare_attachments(request.note_paths, AttachmentSet::Full);
        if (prepared)
            for (const auto& file : prepared->files)
                add_attachment(out, file);
    }
    for (const std::string& entry : request.file_paths)
        if (auto file = staged_file(entry))
            add_attachment(out, *file);
    return out;
}

// The page gets the stems together with the "before" and "chips" members of the latest box search
// (null when absent); only a JSON true counts as shown.
bool attach_wait(const Run& run, const Attachments& files)
{
    json::Value before = member(run.box, "before");
    json::Value chips = member(run.box, "chips");
    return is_json_true(page_eval(run.view, attach_wait_script(json::Value(files.names), before, chips)));
}

// Any DevTools failure counts as false.
bool key_event(const Run& run, json::Object params)
{
    return bool(devtools_call(run.view, "Input.dispatchKeyEvent", json::Value(std::move(params))));
}

// Nothing means there were no files; NoUpload means every file input the survey listed was
// disabled. Attached is answered even when no route showed the files.
enum class AttachOutcome { Nothing, Attached, NoUpload };

// The routes, one after another until the files show on the page: the file
// input, a paste and a drop inside the page, a real drop, a real Ctrl+V.
AttachOutcome attach_files(const Run& run)
{
    Attachments files = collect_attachments(run.request);
    if (files.paths.empty())
        return AttachOutcome::Nothing;

    bool shown = false;
    std::string via = "input";
    // An image-only set looks for an image input; any other file makes it look for a general file
    // input.
    std::string_view finder = all_images(files.paths) ? image_input_finder() : file_input_finder();
    auto set = set_file_input_files(run.view, files.paths, finder);
    // A failed call, or an answer of false, skips the wait and leaves the later routes to try.
    if (set && set.value())
        shown = attach_wait(run, files);

    // The survey is always taken after the input attempt, both for the log and for the NoUpload
    // test at the end.
    auto survey = page_eval(run.view, file_input_survey_script());
    json::Value survey_value = survey ? survey.value() : json::Value();
    step(run, "file inputs: " + json::write_compact(survey_value) + "; input shown=" + (shown ? "true" : "false"));

    if (!shown) {
        // Payloads are read once and shared by both page routes; a file that cannot be read is
        // left out of them.
        json::Array payloads;
        for (const UploadPayload& payload : collect_upload_payloads(files.files))
            payloads.push_back(upload_payload_value(payload));
        // Paste is tried before drop, and the loop stops at the first route that shows the files.
        for (std::string_view mode : { "paste", "drop" }) {
            via = mode == "paste" ? "page paste" : "page drop";
            (void)page_eval(run.view, paste_or_drop_script(json::Value(payloads), mode));
            shown = attach_wait(run, files);
            if (shown)
                break;
        }
    }
    if (!shown) {
        via = "drop";
        bool sent = true;
        // The three events are sent in order. A failed dispatch stops the sequence and skips the
        // wait. The position is the box's x and y from the search, or 0 when missing.
        for (const char* type : { "dragEnter", "dragOver", "drop" }) {
            json::Array paths;
            for (const std::string& path : files.paths)
                paths.emplace_back(path);
            json::Object data;
            data.set("items", json::Value(json::Array()));
            data.set("files", json::Value(std::move(paths)));
            data.set("dragOperationsMask", json::Value(1));
            json::Object params;
            params.set("type", json::Value(type));
            params.set("x", json::Value(member(run.box, "x").is_number() ? member(run.box, "x").as_number() : 0.0));
            params.set("y", json::Value(member(run.box, "y").is_number() ? member(run.box, "y").as_number() : 0.0));
            params.set("data", json::Value(std::move(data)));
            if (!devtools_call(run.view, "Input.dispatchDragEvent", json::Value(std::move(params)))) {
                sent = false;
                break;
            }
        }
        if (sent)
            shown = attach_wait(run, files);
    }
    if (!shown) {
        // The box is focused first so the key events land in it.
        via = "paste";
        // The user's clipboard is replaced only for the route that needs it.
        (void)set_clipboard_files(files.paths);
        (void)page_eval(run.view, focus_box_script());
        // In DevTools modifiers 2 is Ctrl and 86 is the virtual key code of V. Only keyDown
        // carries the "paste" editing command.
        auto ctrl_v = [&](const char* type, bool with_command) {
            json::Array commands;
            if (with_command)
                commands.emplace_back("paste");
            json::Object params;
            params.set("type", json::Value(type));
            params.set("modifiers", json::Value(2));
            params.set("key", json::Value("v"));
            params.set("code", json::Value("KeyV"));
            params.set("windowsVirtualKeyCode", json::Value(86));
            params.set("commands", json::Value(std::move(commands)));
            return key_event(run, std::move(params));
        };
        // Both key events must be sent before the wait is worth running.
        if (ctrl_v("keyDown", true) && ctrl_v("keyUp", false))
            shown = attach_wait(run, files);
    }
    step(run,
        "attach " + std::to_string(files.paths.size()) + " file(s): shown=" + (shown ? "true" : "false")
            + " via=" + via);

    // The survey text lists inputs separated by " | ". NoUpload is raised only when every part
    // ends with "disabled": "a disabled | b disabled" qualifies, while "a disabled | b" does not,
    // and neither does an empty part after a trailing " | ". An empty text, "none" or a non-string
    // survey never qualifies.
    if (!shown && survey_value.is_string()) {
        const std::string& text = survey_value.as_string();
        bool all_disabled = !text.empty() && text != "none";
        size_t start = 0;
        while (all_disabled && start <= text.size()) {
            size_t end = text.find(" | ", start);
            std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            all_disabled = part.ends_with("disabled");
            start = end == std::string::npos ? text.size() + 1 : end + 3;
        }
        if (all_disabled) {
            // This is the run's last event; run_quick_ask stops before typing.
            emit_quick_event(run.app, run.request.id, "noupload", std::nullopt);
            return AttachOutcome::NoUpload;
        }
    }
    pause_for(400ms);
    return AttachOutcome::Attached;
}

void send_question(const Run& run, bool with_files)
{
    auto start = clock()->now();
    if (with_files) {
        while (clock()->now() - start < 30s) {
            if (is_json_true(page_eval(run.view, send_ready_script())))
                break;
            pause_for(400ms);
        }
    }
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock()->now() - start).count();
    auto clicked = page_eval(run.view, quick_send_click_script());
    // Enter is pressed only when the click script answers false; a failed evaluation or any other
    // answer leaves it alone.
    if (clicked && clicked.value().is_bool() && !clicked.value().as_bool()) {
        press_enter(run.view);
    }
    step(run, "upload wait: " + std::to_string(waited) + " ms; send button clicked: " + compact(clicked));
}

// Follows the reply every 350 ms until it is complete, the page shows why
// there is none, the run is stopped, or 300 s have passed.
void poll_reply(const Run& run)
{
    // last_text is the latest reply shown in the main window, and stable counts the polls since it
    // last changed.
    const uint64_t id = run.request.id;
    auto start = clock()->now();
    uint32_t polls = 0;
    uint32_t stable = 0;
    std::string last_text;
    std::optional<std::string> last_url;
    std::optional<std::string> last_thinking;
    auto elapsed_over = [&](std::chrono::nanoseconds limit) { return clock()->now() - start > limit; };
    auto end_with = [&](const std::string& code) { emit_quick_event(run.app, id, code, last_url); };
    for (;;) {
        // A newer ticket ends the loop through the normal finish, so a stopped run still sends a
        // done event with the text it had.
        if (quick_run_counter().load() != run.ticket)
            break;
        pause_for(350ms);
        ++polls;
        auto evaluated = page_eval(run.view, poll_script());
        json::Value answer = evaluated ? evaluated.value() : json::Value();
        // Logs only the 3rd poll and every 20th, each cut to 300 characters, to keep the log
        // small.
        if (polls == 3 || polls % 20 == 0)
            step(run, "poll " + std::to_string(polls) + ": " + first_chars(json::write_compact(answer), 300));
        // Only a conversation address of this run's site is kept; the last one seen stays when
        // later polls lack it.
        if (auto url = text_at(answer, "url"); url && is_chat_conversation_url(*url, run.request.host))
            last_url = url;
        bool found = true_at(answer, "found");
        bool writing = true_at(answer, "writing");
        std::string text = text_at(answer, "text").value_or("");
        // A status line counts as busy and is never shown as reply text.
        bool status = looks_like_status_line(text);
        bool busy = status || writing;
        std::string shown = status ? std::string() : text;

        // A thinking event goes out only when the trimmed thinking changes, and it carries
        // last_text so the reply already shown is kept.
        if (auto thinking = text_at(answer, "thinking")) {
            std::string trimmed(text::trim_white_space(*thinking));
            if (!trimmed.empty() && last_thinking != trimmed) {
                last_thinking = trimmed;
                write_event(run.app, id, last_text, false, std::nullopt, last_url, last_thinking);
            }
        }
        // A sign-in page counts only after 5 s with no reply text, which gives the page time to
        // load. The page's own url is used when no conversation address was kept.
        if (true_at(answer, "signin") && shown.empty() && elapsed_over(5s)) {
            emit_quick_event(run.app, id, "signin", last_url ? last_url : text_at(answer, "url"));
            return;
        }
        // Each change resets stable and is streamed at once; a busy poll or a missing reply also
        // resets it. With stable >= 7 the loop ends seven unchanged polls after the last change,
        // about 2.45 s plus evaluation time.
        if (found && !busy && !shown.empty()) {
            if (shown != last_text) {
                last_text = shown;
                stable = 0;
                write_event(run.app, id, last_text, false, std::nullopt, last_url, last_thinking);
            } else {
                ++stable;
            }
        } else {
            stable = 0;
        }
        if (found && !busy && !last_text.empty() && stable >= 7)
            break;
        // Limit, page error and no-reply are checked only while no reply is found and the page is
        // not busy, after 2 s, 3 s and 90 s respectively; the limit notice is checked first.
        if (auto limit = text_at(answer, "limit"); !found && !busy && elapsed_over(2s) && limit) {
            std::string trimmed(text::trim_white_space(*limit));
            if (!trimmed.empty()) {
                step(run, "limit notice: " + *limit);
                end_with("limit:" + trimmed);
                return;
            }
        }
        if (auto error = text_at(answer, "error"); error && !found && !busy && elapsed_over(3s)) {
            std::string trimmed(text::trim_white_space(*error));
            if (!trimmed.empty()) {
                step(run, "page error: " + *error);
                end_with("pageerror:" + trimmed);
                return;
            }
        }
        if (!found && !busy && elapsed_over(90s)) {
            end_with("noreply");
            return;
        }
        // The hard cap of 300 s ends a run that still has text with a normal done event.
        if (elapsed_over(300s)) {
            // A run that read nothing in all that time has no answer to show.
            if (last_text.empty()) {
                step(run, "done after " + std::to_string(polls) + " polls");
                end_with("noreply");
                return;
            }
            break;
        }
    }
    step(run, "done after " + std::to_string(polls) + " polls");
    write_event(run.app, id, last_text, true, std::nullopt, last_url, last_thinking);
}

// Waits out the load in flight; a site that could not be reached ends the
// run at once with "unreachable" rather than a search for a message box on
// the engine's error page.
bool unreachable(const Run& run)
{
    // Waits up to 8 s for the view's load to settle before asking whether the page failed.
    std::string label = quick_webview_label(run.request.host);
    wait_for_page_load(label, 8000ms);
    if (!page_unreachable(label))
        return false;
    step(run, "the site could not be reached");
    emit_quick_event(run.app, run.request.id, "unreachable", std::nullopt);
    return true;
}

Result<json::Value> find_box(const Run& run)
{
    return page_eval(run.view, find_box_script(json::Value(json::Array())));
}

// The run's view: made now (and told so) or found.
Result<std::pair<WebView, bool>> open_view(const std::filesystem::path& app_root, const std::string& host)
{
    // A view that was made but cannot then be found by its label fails with kDidNotAnswer.
    QuickView quick = TRY(quick_chat_webview(app_root, host));
    auto view = find_webview(quick.label);
    if (!view)
        return Error(std::string(kDidNotAnswer));
    return std::make_pair(*view, quick.created);
}

Result<void> load(const std::string& label, const std::string& address)
{
    // Without the child webviews (no main window) the load cannot start.
    auto views = platform::child_webviews();
    if (!views)
        return main_window_missing_error();
    return views->load(label, address);
}

} // namespace

void emit_quick_event(
    platform::AppHandle* app, uint64_t id, std::string_view code, const std::optional<std::string>& url)
{
    // The empty text and done=true mark the run's end with a code in place of a reply.
    write_event(app, id, "", true, std::string(code), url, std::nullopt);
}

std::string chat_start_url(std::string_view host)
{
    return quick_start_address(host);
}

bool is_login_url(std::string_view address)
{
    // Plain substring tests anywhere in the address, query included, matching letter case as
    // written.
    for (std::string_view word : { "login", "signin", "sign-in", "ServiceLogin" })
        if (address.find(word) != std::string_view::npos)
            return true;
    // The accounts domain under any country ending: the host without its last label.
    std::string domain = config::chat_sites().google_sign_in_host;
    // For a host "a.b.com" the test looks for "a.b.", which matches any final label. A host with
    // no dot, or only a leading one, gives false.
    size_t dot = domain.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    return address.find(domain.substr(0, dot + 1)) != std::string_view::npos;
}

std::optional<json::Value> parse_quick_prefs(const std::optional<std::string>& prefs)
{
    // Any JSON value is accepted, object or not; apply_model_prefs receives it as it is.
    if (!prefs)
        return std::nullopt;
    auto parsed = json::parse(*prefs);
    if (!parsed)
        return std::nullopt;
    return std::move(parsed.value());
}

bool is_json_true(const Result<json::Value>& answer)
{
    return answer && answer.value().is_bool() && answer.value().as_bool();
}

Result<void> run_quick_ask(
    platform::AppHandle* app, const std::filesystem::path& app_root, const QuickAskRequest& request)
{
    // fetch_add answers the value before the increment, so a counter at 4 gives ticket 5. A later
    // run raising it to 6 ends this run's polling.
    uint64_t ticket = quick_run_counter().fetch_add(1) + 1;
    std::filesystem::path log = app_root / "quick-log.txt";
    start_quick_log(log, request.host, request.fresh);
    append_quick_log(log, "opening the chat view");

    std::string label = quick_webview_label(request.host);
    // Kept for the whole run, including every early return below.
    QuickViewUse use(label);
    // A failure here, like every TRY below, ends the run without any event.
    auto [view, created] = TRY(open_view(app_root, request.host));
    append_quick_log(log, std::string("chat view ready (new=") + (created ? "true" : "false") + ")");
    Run run { app, request, ticket, log, view, json::Value() };

    // A view whose page could not be reached tries its site again.
    bool reload = !created && (request.fresh || page_unreachable(label));
    if (reload)
        TRY(load(label, chat_start_url(request.host)));
    // Gives the load that was just begun time to start before unreachable waits on it.
    if (reload || created)
        pause_for(1200ms);
    // The event has already been sent, so the run counts as done, not failed.
    if (unreachable(run))
        return {};

    // Only a conversation of this run's own site is reopened: the address
    // may come from a card saved inside a note.
    if (!request.fresh && request.resume && request.resume->starts_with("https://")
        && is_chat_conversation_url(*request.resume, request.host)) {
        bool same = false;
        // A view made by this run cannot already show the conversation.
        if (!created) {
            auto views = platform::child_webviews();
            std::string current = views ? views->committed_address(label).value_or("") : "";
            same = without_trailing_slashes(current) == without_trailing_slashes(*request.resume);
        }
        if (!same) {
            append_quick_log(log, "reopening the card's chat");
            // The address is parsed before loading; one that fails ends the run with no event.
            TRY(parse_address(*request.resume));
            TRY(load(label, *request.resume));
            pause_for(1800ms);
            if (unreachable(run))
                return {};
        }
    }

    // Up to six box searches 900 ms apart, each failure checking first whether the site became
    // unreachable. The sixth failure is answered as the run's error.
    for (int attempt = 1;; ++attempt) {
        auto found = find_box(run);
        if (found) {
            run.box = std::move(found.value());
            break;
        }
        if (unreachable(run))
            return {};
        if (attempt == 6)
            return found.error();
        append_quick_log(log, "page not ready (" + found.error().text() + "), retrying");
        pause_for(900ms);
    }
    step(run, "message box: " + json::write_compact(run.box));
    if (true_at(run.box, "signin")) {
        emit_quick_event(app, request.id, "signin", text_at(run.box, "url"));
        return {};
    }

    // A private chat is started only for a fresh chat with a box found. After a switch the box
    // must be found again, because the switch can replace the page.
    if (request.fresh && request.is_private && true_at(run.box, "found")) {
        auto switched = page_eval(run.view, private_chat_script());
        json::Value switched_value = switched ? switched.value() : json::Value();
        if (is_json_true(switched)) {
            pause_for(900ms);
            run.box = TRY(find_box(run));
        }
        step(run, "private chat: " + json::write_compact(switched_value));
    }

    // Model choices apply only to a fresh chat. A failed search after a change keeps the earlier
    // result.
    if (auto prefs = parse_quick_prefs(request.prefs); request.fresh && true_at(run.box, "found") && prefs) {
        bool changed = apply_model_prefs(run.view, *prefs);
        append_quick_log(
            log, "model choices " + json::write_compact(*prefs) + ": changed=" + (changed ? "true" : "false"));
        if (changed) {
            pause_for(700ms);
            if (auto again = find_box(run))
                run.box = std::move(again.value());
        }
    }

    // Reachability is checked again; then the box's sign-in flag or a sign-in address decides
    // between "signin" and "nobox".
    if (!true_at(run.box, "found")) {
        if (unreachable(run))
            return {};
        auto url = text_at(run.box, "url");
        bool signin = true_at(run.box, "signin") || (url && is_login_url(*url));
        emit_quick_event(app, request.id, signin ? "signin" : "nobox", url);
        return {};
    }

    AttachOutcome attached = attach_files(run);
    if (attached == AttachOutcome::NoUpload)
        return {};

    // The baseline runs before anything is typed, and a failure here ends the run without an
    // event.
    TRY(page_eval(run.view, baseline_script()));
    std::string question(text::trim_white_space(request.text));
    auto typed = TRY(page_eval(run.view, type_text_script(question, true)));
    step(run, "typed: " + json::write_compact(typed));
    pause_for(250ms);

    // The send waits for the upload to be ready only when files went in.
    send_question(run, attached == AttachOutcome::Attached);
    poll_reply(run);
    return {};
}

} // namespace tn::chat_model
