#pragma once

// The frame of every AI notebook command: finding the pane "ask-notebook"
// and the notebook it shows, evaluating one call of the page library there,
// clicking the point an answer names, bringing a tab forward and clearing
// what covers the page. Page work of the commands that click, type, navigate
// or change an upload record is serialised by one process-wide FIFO gate.

#include "records/json/value.h"
#include "records/result.h"
#include "src/chat_model/bridge.h"
#include "src/gnotebook/address.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tn::gnotebook {

using chat_model::WebView;

// The library with the sign-in host of this build in place: one expression
// whose value is the object of the page functions.
const std::string& gnb_library();

// The pane when it exists.
std::optional<WebView> gnb_pane();
// The pane, or "Open the Gemini Notebook pane first.".
Result<WebView> gnb_pane_or_error();

// The pane on the web app with a notebook open; the pane's committed page is
// checked first (`gnb_pane_on_site`).
struct ReadyPane {
    WebView pane;
    std::string id; // the AI notebook's id, from the page address
};
Result<ReadyPane> gnb_pane_ready();

// "(" + library + line break + ")." + call through page_eval.
Result<json::Value> gnb_eval(const WebView& pane, std::string_view call);

// The answer's `why` when it is a text, else "the page did not answer".
std::string why_text(const json::Value& answer);
// An answer counts only when its `ok` is true; otherwise its `why_text`.
Result<void> answered_ok(const json::Value& answer);

// Three mouse events at the answer's numeric `x`, `y`; the first failing
// call ends it. Without a point: `why_text` of the answer, nothing sent.
Result<void> gnb_click(const WebView& pane, const json::Value& answer);

Result<void> gnb_show_tab(const WebView& pane, Tab tab);

// Up to four passes of "strayUi()": a click or Escape, then 450 ms.
Result<void> gnb_dismiss_stray_ui(const WebView& pane);

Result<void> press_escape(const WebView& pane);

// Whole number of zero or more, else nothing.
std::optional<uint64_t> whole_number(const json::Value& value);
bool is_true(const json::Value* value);

inline constexpr std::string_view kPaneMissing = "Open the Gemini Notebook pane first.";
inline constexpr std::string_view kNoNotebook = "Open one of your notebooks in the pane first.";

// First come, first served: each holder waits for every earlier one.
class PageGate {
public:
    class Hold {
    public:
        explicit Hold(PageGate& gate);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        PageGate& m_gate;
    };
    bool held();

private:
    std::mutex m_mutex;
    std::condition_variable m_turn;
    uint64_t m_next_ticket = 0;
    uint64_t m_serving = 0;
};

PageGate& page_gate();

} // namespace tn::gnotebook
