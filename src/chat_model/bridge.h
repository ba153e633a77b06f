#pragma once

// The DevTools bridge: how the backend drives the pages of its web views.
// Every script it runs there, every click and every file it gives a file
// input goes through one DevTools method call; nothing is installed in the
// page. Pauses and deadlines read one clock, which tests replace.
//
// Never call these on the toolkit's thread: they wait for it.

#include "records/json/value.h"
#include "records/result.h"
#include "src/platform/devtools.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::chat_model {

// A page the bridge can talk to: the view's label and the adapter.
struct WebView {
    std::shared_ptr<platform::DevTools> devtools;
    std::string label;
};

// The child view with that label, when it exists and an adapter is installed.
std::optional<WebView> find_webview(std::string_view label);

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep(std::chrono::nanoseconds duration) = 0;
    // How long one DevTools call waits for its answer.
    virtual std::chrono::nanoseconds answer_limit() { return std::chrono::seconds(25); }
};

// The clock in use: the system's, unless a test replaced it.
std::shared_ptr<Clock> clock();

// Replaces the clock for the life of the object (tests).
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<Clock> clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<Clock> m_previous;
};

// One method with its parameters; the result object, or an error text.
// "The chat page did not answer." when no answer comes within the limit, or
// at once when the page's side dropped the call unanswered.
Result<json::Value> devtools_call(const WebView& view, std::string_view method, const json::Value& params);

// A real Enter key press (down and up) in the focused element, for pages
// whose send button does not take a click.
void press_enter(const WebView& view);

// "Runtime.evaluate" of an expression, promises awaited, by value: the
// expression's value (null for undefined). A throw or a rejection is
// "The chat page couldn't take that step.".
Result<json::Value> page_eval(const WebView& view, std::string_view expression);

// A real left click at viewport coordinates: moved, pressed, released. The
// answers are not looked at and errors are ignored.
void click_at(const WebView& view, double x, double y);
// The three "Input.dispatchMouseEvent" parameter sets of a left click, in order.
std::vector<json::Value> left_click_events(double x, double y);

// Evaluates `finder` as a remote object and gives its file input the files:
// true when set, false (nothing else sent) when the finder gave no object.
Result<bool> set_file_input_files(const WebView& view, const std::vector<std::string>& files, std::string_view finder);

void pause_for(std::chrono::nanoseconds duration);

Error chat_pane_not_open_error();
Error main_window_missing_error();
// The framework's text for a label that is taken contains "already exists".
bool is_already_exists_error(std::string_view text);

inline constexpr std::string_view kDidNotAnswer = "The chat page did not answer.";
inline constexpr std::string_view kCouldNotTakeStep = "The chat page couldn't take that step.";

} // namespace tn::chat_model
