/*
 * Builds every page call from one library expression. gnb_eval wraps the library text in
 * parentheses, appends the call and runs it in the pane through page_eval. The sign-in host is
 * substituted into that text once, on first use. Answers are JSON objects whose ok, why, x and y
 * the helpers read: answered_ok turns a failed answer into its why, and gnb_click sends mouse
 * events at its point through devtools. Tab switching and stray-UI dismissal are built on these.
 * PageGate hands out tickets under a mutex, so holds are granted strictly in the order they were
 * asked for; page_gate returns the one shared instance.
 */
#include "src/gnotebook/frame.h"

#include "config/chat_sites.h"
#include "records/text/ascii.h"
#include "src/chat_model/page_loads.h"
#include "src/gnotebook/library_text.h"
#include "src/gnotebook/pane_rules.h"

#include <cmath>

namespace tn::gnotebook {

using namespace std::chrono_literals;

const std::string& gnb_library()
{
    // A function-local static: the replacement runs once, with the language guaranteeing
    // thread-safe initialisation, and later calls return the same string.
    static const std::string library = text::replace_all(
        std::string(gnb_library_file_text()), "__TN_SIGN_IN_HOST__", config::chat_sites().google_sign_in_host);
    return library;
}

std::optional<WebView> gnb_pane()
{
    return chat_model::find_webview(kPaneLabel);
}

Result<WebView> gnb_pane_or_error()
{
    auto pane = gnb_pane();
    if (!pane)
        return Error(std::string(kPaneMissing));
    return std::move(*pane);
}

Result<ReadyPane> gnb_pane_ready()
{
    auto pane = gnb_pane();
    if (!pane)
        return Error(std::string(kPaneMissing));
    // The engine's error page keeps the notebook's address; nothing sent there arrives.
    if (chat_model::page_unreachable(kPaneLabel))
        return Error(chat_model::unreachable_text("Gemini Notebook"));
    // An off-site committed page fails here with its own error, before the library is evaluated.
    TRY(gnb_pane_on_site());
    json::Value state = TRY(gnb_eval(*pane, "state()"));
    const json::Value* id = state.find("id");
    // Any text id is accepted here, including an empty one.
    if (!id || !id->is_string())
        return Error(std::string(kNoNotebook));
    return ReadyPane { std::move(*pane), id->as_string() };
}

Result<json::Value> gnb_eval(const WebView& pane, std::string_view call)
{
    // The line break before ")" keeps a line comment at the end of the library from hiding the
    // closing parenthesis. For example, call "state()" gives "(<library>\n).state()".
    std::string expression = "(" + gnb_library() + "\n)." + std::string(call);
    return chat_model::page_eval(pane, expression);
}

std::string why_text(const json::Value& answer)
{
    const json::Value* why = answer.find("why");
    if (why && why->is_string())
        return why->as_string();
    return "the page did not answer";
}

Result<void> answered_ok(const json::Value& answer)
{
    if (!is_true(answer.find("ok")))
        return Error(why_text(answer));
    return {};
}

Result<void> gnb_click(const WebView& pane, const json::Value& answer)
{
    const json::Value* x = answer.find("x");
    const json::Value* y = answer.find("y");
    // Both coordinates must be numbers; otherwise no event is sent and the answer's why is the
    // error.
    if (!x || !y || !x->is_number() || !y->is_number())
        return Error(why_text(answer));
    // Each event is awaited before the next; the first failure ends the click.
    for (const json::Value& params : chat_model::left_click_events(x->as_number(), y->as_number()))
        TRY(chat_model::devtools_call(pane, "Input.dispatchMouseEvent", params));
    return {};
}

Result<void> gnb_show_tab(const WebView& pane, Tab tab)
{
    // tab_name yields only the three fixed names, so the quoted text is never outside input.
    json::Value answer = TRY(gnb_eval(pane, "tab('" + std::string(tab_name(tab)) + "')"));
    const json::Value* x = answer.find("x");
    // An answer without a numeric x means there is nothing to click and counts as success, as does
    // a tab that is already selected.
    if (!x || !x->is_number())
        return {};
    if (is_true(answer.find("selected")))
        return {};
    TRY(gnb_click(pane, answer));
    // After a click, 500 ms passes before the caller's next page call.
    chat_model::pause_for(500ms);
    return {};
}

Result<void> press_escape(const WebView& pane)
{
    for (const char* type : { "keyDown", "keyUp" }) {
        json::Object params;
        params.set("type", json::Value(type));
        params.set("key", json::Value("Escape"));
        params.set("code", json::Value("Escape"));
        // 27 is the Windows virtual-key code for Escape.
        params.set("windowsVirtualKeyCode", json::Value(27));
        TRY(chat_model::devtools_call(pane, "Input.dispatchKeyEvent", json::Value(std::move(params))));
    }
    return {};
}

Result<void> gnb_dismiss_stray_ui(const WebView& pane)
{
    // At most four passes, so a page that keeps reporting stray UI returns after four actions, as
    // a success. The loop ends early at the first answer whose ok is not true.
    for (int pass = 0; pass < 4; ++pass) {
        json::Value answer = TRY(gnb_eval(pane, "strayUi()"));
        if (!is_true(answer.find("ok")))
            return {};
        const json::Value* kind = answer.find("kind");
        // Only kind "click" clicks the answer's point; any other or missing kind presses Escape
        // instead.
        if (kind && kind->is_string() && kind->as_string() == "click")
            TRY(gnb_click(pane, answer));
        else
            TRY(press_escape(pane));
        chat_model::pause_for(450ms);
    }
    return {};
}

std::optional<uint64_t> whole_number(const json::Value& value)
{
    // Only the Unsigned and Float kinds can yield a number; every other kind gives nothing.
    if (value.kind() == json::Kind::Unsigned)
        return value.as_unsigned();
    if (value.kind() == json::Kind::Float) {
        double d = value.as_float();
        // A float counts when it is non-negative, integral and below 1.8e19. That bound stays
        // under 2^64 (about 1.845e19), so the cast is defined. For example, 3.0 gives 3, while 3.5
        // and -1.0 give nothing.
        if (d >= 0 && std::floor(d) == d && d < 1.8e19)
            return static_cast<uint64_t>(d);
    }
    return std::nullopt;
}

bool is_true(const json::Value* value)
{
    return value && value->is_bool() && value->as_bool();
}

PageGate::Hold::Hold(PageGate& gate)
    : m_gate(gate)
{
    // Each Hold draws the next ticket and sleeps until m_serving reaches it. Both counters start
    // at 0, so the first holder passes at once.
    std::unique_lock lock(gate.m_mutex);
    uint64_t ticket = gate.m_next_ticket++;
    gate.m_turn.wait(lock, [&] { return gate.m_serving == ticket; });
}

PageGate::Hold::~Hold()
{
    std::scoped_lock lock(m_gate.m_mutex);
    // Advancing m_serving hands the turn to the next ticket. notify_all wakes every waiter,
    // because only the one holding that ticket may go on.
    ++m_gate.m_serving;
    m_gate.m_turn.notify_all();
}

bool PageGate::held()
{
    std::scoped_lock lock(m_mutex);
    // True while any ticket has been drawn but not yet released, whether its holder is running or
    // still waiting.
    return m_serving != m_next_ticket;
}

PageGate& page_gate()
{
    static PageGate gate;
    return gate;
}

} // namespace tn::gnotebook
