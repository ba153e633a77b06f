/*
 * Implements the DevTools bridge: each page action becomes one adapter call whose answer arrives
 * through a callback and is waited for on the calling thread. An AnswerSlot shared by the waiter
 * and a Sender held in the callback carries at most one answer. Destroying the Sender closes the
 * slot, so a dropped callback ends the wait at once. page_eval, set_file_input_files, click_at and
 * press_enter build parameters and go through devtools_call. One process-wide clock, guarded by a
 * mutex and swapped by ScopedClock, sets the waits and pauses.
 */
#include "src/chat_model/bridge.h"

#include "records/json/writer.h"
#include "src/platform/child_webviews.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tn::chat_model {

namespace {

class SystemClock final : public Clock {
public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void sleep(std::chrono::nanoseconds duration) override { std::this_thread::sleep_for(duration); }
};

// Guards the clock pointer. clock() hands out a copy of the shared_ptr, so a caller keeps its
// clock alive even while a ScopedClock swaps it.
std::mutex g_clock_mutex;

std::shared_ptr<Clock>& clock_slot()
{
    // A function-local static, so the system clock exists the first time anyone asks for it.
    static std::shared_ptr<Clock> slot = std::make_shared<SystemClock>();
    return slot;
}

// One call's answer: taken at most once. The page's side holds one sender;
// when it is dropped unanswered the slot closes and the wait ends at once.
struct AnswerSlot {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Result<json::Value>> answer;
    bool closed = false;
};

// Owned only through the callback. Answers sent after a close, or after a first answer, are
// ignored.
class Sender {
public:
    explicit Sender(std::shared_ptr<AnswerSlot> slot)
        : m_slot(std::move(slot))
    {
    }
    // Runs when the adapter drops the callback, answered or not; marking the slot closed wakes the
    // waiter at once.
    ~Sender()
    {
        std::scoped_lock lock(m_slot->mutex);
        m_slot->closed = true;
        m_slot->changed.notify_all();
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    void send(Result<json::Value> answer)
    {
        std::scoped_lock lock(m_slot->mutex);
        // Keeps only the first answer, and none once the waiter has given up.
        if (!m_slot->answer && !m_slot->closed)
            m_slot->answer = std::move(answer);
        m_slot->changed.notify_all();
    }

private:
    std::shared_ptr<AnswerSlot> m_slot;
};

json::Value number_or_null(double value)
{
    return std::isfinite(value) ? json::Value(value) : json::Value();
}

} // namespace

std::optional<WebView> find_webview(std::string_view label)
{
    auto views = platform::child_webviews();
    auto adapter = platform::devtools();
    if (!views || !adapter || !views->exists(label))
        return std::nullopt;
    return WebView { std::move(adapter), std::string(label) };
}

std::shared_ptr<Clock> clock()
{
    std::scoped_lock lock(g_clock_mutex);
    return clock_slot();
}

ScopedClock::ScopedClock(std::shared_ptr<Clock> replacement)
{
    std::scoped_lock lock(g_clock_mutex);
    m_previous = std::exchange(clock_slot(), std::move(replacement));
}

ScopedClock::~ScopedClock()
{
    std::scoped_lock lock(g_clock_mutex);
    clock_slot() = std::move(m_previous);
}

Result<json::Value> devtools_call(const WebView& view, std::string_view method, const json::Value& params)
{
    auto slot = std::make_shared<AnswerSlot>();
    {
        // The sender lives only in the callback once this block ends, so when the adapter discards
        // the callback the Sender dies and closes the slot.
        auto sender = std::make_shared<Sender>(slot);
        view.devtools->call(view.label, std::string(method), json::write_compact(params),
            [sender](Result<json::Value> answer) { sender->send(std::move(answer)); });
    }
    std::unique_lock lock(slot->mutex);
    // Waits up to the clock's answer_limit, 25 s by default, or until an answer arrives or the
    // slot closes.
    slot->changed.wait_for(lock, clock()->answer_limit(), [&] { return slot->answer || slot->closed; });
    // An answer that arrived is returned even if the slot closed after it.
    if (slot->answer)
        return std::move(*slot->answer);
    // No answer in time, or the page's side let go of the call unanswered.
    // A late answer finds the slot closed and is dropped.
    slot->closed = true;
    return Error(std::string(kDidNotAnswer));
}

Result<json::Value> page_eval(const WebView& view, std::string_view expression)
{
    json::Object params;
    params.set("expression", json::Value(expression));
    params.set("awaitPromise", json::Value(true));
    params.set("returnByValue", json::Value(true));
    json::Value answer = TRY(devtools_call(view, "Runtime.evaluate", json::Value(std::move(params))));
    // A throw or a rejected promise shows up as exceptionDetails. An absent result value, as for
    // undefined, becomes null.
    const json::Value* exception = answer.find("exceptionDetails");
    if (exception && !exception->is_null())
        return Error(std::string(kCouldNotTakeStep));
    const json::Value* result = answer.find("result");
    const json::Value* value = result ? result->find("value") : nullptr;
    return value ? *value : json::Value();
}

std::vector<json::Value> left_click_events(double x, double y)
{
    struct Row {
        const char* type;
        int buttons;
    };
    std::vector<json::Value> events;
    // buttons is the mask held after each event: 1 while pressed and 0 after release.
    for (Row row : { Row { "mouseMoved", 0 }, Row { "mousePressed", 1 }, Row { "mouseReleased", 0 } }) {
        json::Object params;
        params.set("type", json::Value(row.type));
        // Non-finite coordinates are sent as null, since JSON has no NaN or infinity.
        params.set("x", number_or_null(x));
        params.set("y", number_or_null(y));
        params.set("button", json::Value("left"));
        params.set("buttons", json::Value(row.buttons));
        params.set("clickCount", json::Value(1));
        events.emplace_back(std::move(params));
    }
    return events;
}

void click_at(const WebView& view, double x, double y)
{
    for (const json::Value& params : left_click_events(x, y))
        (void)devtools_call(view, "Input.dispatchMouseEvent", params);
}

Result<bool> set_file_input_files(const WebView& view, const std::vector<std::string>& files, std::string_view finder)
{
    json::Object find;
    find.set("expression", json::Value(finder));
    // Evaluated without returnByValue, so the result is a remote object whose objectId the next
    // call needs.
    json::Value found = TRY(devtools_call(view, "Runtime.evaluate", json::Value(std::move(find))));
    const json::Value* result = found.find("result");
    const json::Value* object_id = result ? result->find("objectId") : nullptr;
    // No string objectId, as when the finder gives null, yields false, and DOM.setFileInputFiles
    // is not sent.
    if (!object_id || !object_id->is_string())
        return false;
    json::Array paths;
    for (const std::string& file : files)
        paths.emplace_back(file);
    json::Object params;
    params.set("files", json::Value(std::move(paths)));
    params.set("objectId", *object_id);
    TRY(devtools_call(view, "DOM.setFileInputFiles", json::Value(std::move(params))));
    return true;
}

void pause_for(std::chrono::nanoseconds duration)
{
    clock()->sleep(duration);
}

Error chat_pane_not_open_error()
{
    return Error("The chat pane is not open.");
}

Error main_window_missing_error()
{
    return Error("main window is missing");
}

// A substring match, so any text containing "already exists" counts.
bool is_already_exists_error(std::string_view text)
{
    return text.find("already exists") != std::string_view::npos;
}

void press_enter(const WebView& view)
{
    for (const char* type : { "keyDown", "keyUp" }) {
        json::Object params;
        params.set("type", json::Value(type));
        params.set("key", json::Value("Enter"));
        params.set("code", json::Value("Enter"));
        params.set("windowsVirtualKeyCode", json::Value(13));
        // Only keyDown carries the "\r" text; keyUp sends empty text.
        params.set("text", json::Value(std::string_view(type) == "keyDown" ? "\r" : ""));
        (void)devtools_call(view, "Input.dispatchKeyEvent", json::Value(std::move(params)));
    }
}

} // namespace tn::chat_model
