/*
 * Drives the Audio Overview dialog through page-library calls. Each public command finds the pane
 * and holds the process-wide page gate for its whole run, then evaluates one or two page calls and
 * clicks the point an answer names. open_dialog checks that a notebook is shown, brings Studio
 * forward, clicks the tile once and polls for the options report. open_menu and pick split opening
 * a dropdown from choosing in it, so a caller can read the choices between gnb_audio_menu and
 * gnb_audio_pick, or do both under one hold with gnb_audio_choose. Text arguments reach the page
 * only as JSON literals.
 */
#include "src/gnotebook/audio.h"

#include "records/json/writer.h"
#include "src/gnotebook/frame.h"

namespace tn::gnotebook {

using namespace std::chrono_literals;

namespace {

// A point the page answered, clicked; a failed answer gives its `why`.
Result<void> click_point(const WebView& pane, const json::Value& answer)
{
    // An answer whose ok is not true stops here with its why, so no mouse event is sent for it.
    TRY(answered_ok(answer));
    return gnb_click(pane, answer);
}

// The tile is clicked once; only the look for the dialog repeats, and the
// deadline is read after each answer, so a poll begun before it still counts.
Result<json::Value> open_dialog(const WebView& pane)
{
    json::Value state = TRY(gnb_eval(pane, "state()"));
    const json::Value* id = state.find("id");
    // A missing, non-text or empty id fails before any tab is shown or the tile is clicked.
    if (!id || !id->is_string() || id->as_string().empty())
        return Error(std::string(kNoNotebook));
    TRY(gnb_show_tab(pane, Tab::Studio));
    json::Value tile = TRY(gnb_eval(pane, "audioTile()"));
    // The click's own error text is kept behind this prefix, for example when the tile answer has
    // no numeric point.
    if (auto clicked = gnb_click(pane, tile); !clicked)
        return Error("Couldn't open Audio Overview: " + clicked.error().text());
    // The deadline is read only after each answer, so an options report that turns ok during the
    // last poll is still returned. On timeout the error is the last answer's why.
    auto deadline = chat_model::clock()->now() + 8s;
    for (;;) {
        chat_model::pause_for(300ms);
        json::Value options = TRY(gnb_eval(pane, "audioOptions()"));
        if (is_true(options.find("ok")))
            return options;
        if (chat_model::clock()->now() >= deadline)
            return Error(why_text(options));
    }
}

Result<void> generate(const WebView& pane, const std::string& focus)
{
    // The focus goes in as a JSON string literal, so quotes or line breaks in it stay one argument
    // of the call.
    json::Value answer = TRY(gnb_eval(pane, "focusAndGenerate(" + json::write_compact(json::Value(focus)) + ")"));
    return click_point(pane, answer);
}

Result<json::Value> open_menu(const WebView& pane, uint32_t index)
{
    // A failed openDropdown answer ends here before the pause. After the click, 400 ms lets the
    // list appear before its choices are read.
    TRY(click_point(pane, TRY(gnb_eval(pane, "openDropdown(" + std::to_string(index) + ")"))));
    chat_model::pause_for(400ms);
    return gnb_eval(pane, "dropdownChoices()");
}

Result<void> pick(const WebView& pane, const json::Value& choices, uint32_t k)
{
    // The first choice whose k reads as the same whole number is clicked. For example, k 2 matches
    // "k": 2 or 2.0 through whole_number, but not 2.5 or "2". A non-array report, or no match,
    // gives kChoiceMissing without a click.
    if (choices.is_array()) {
        for (const json::Value& choice : choices.as_array()) {
            const json::Value* number = choice.find("k");
            if (number && whole_number(*number) == uint64_t(k))
                return gnb_click(pane, choice);
        }
    }
    return Error(std::string(kChoiceMissing));
}

} // namespace

Result<json::Value> gnb_audio_options()
{
    WebView pane = TRY(gnb_pane_or_error());
    // The hold lasts until return, so the tile click and every poll run without another command's
    // page work in between.
    PageGate::Hold hold(page_gate());
    return open_dialog(pane);
}

Result<void> gnb_audio_set(const std::string& kind, uint32_t index, uint32_t k)
{
    WebView pane = TRY(gnb_pane_or_error());
    PageGate::Hold hold(page_gate());
    // kind is JSON-encoded and index and k are written as decimals, so kind "x", index 1 and k 2
    // give pickOption("x", 1, 2).
    std::string call = "pickOption(" + json::write_compact(json::Value(kind)) + ", " + std::to_string(index) + ", "
        + std::to_string(k) + ")";
    return click_point(pane, TRY(gnb_eval(pane, call)));
}

Result<json::Value> gnb_audio_menu(uint32_t index)
{
    WebView pane = TRY(gnb_pane_or_error());
    PageGate::Hold hold(page_gate());
    return open_menu(pane, index);
}

Result<void> gnb_audio_pick(uint32_t k)
{
    WebView pane = TRY(gnb_pane_or_error());
    PageGate::Hold hold(page_gate());
    // Reads the list that is already open; no dropdown is clicked here.
    return pick(pane, TRY(gnb_eval(pane, "dropdownChoices()")), k);
}

Result<void> gnb_audio_choose(uint32_t index, uint32_t k)
{
    WebView pane = TRY(gnb_pane_or_error());
    PageGate::Hold hold(page_gate());
    // Opening and picking share one hold, so no other gated command can act on the page between
    // the two.
    return pick(pane, TRY(open_menu(pane, index)), k);
}

Result<void> gnb_audio_generate(const std::string& focus)
{
    WebView pane = TRY(gnb_pane_or_error());
    PageGate::Hold hold(page_gate());
    return generate(pane, focus);
}

Result<void> gnb_listen(const std::string& focus)
{
    WebView pane = TRY(gnb_pane_or_error());
    PageGate::Hold hold(page_gate());
    // Only whether the dialog opened matters; its options report is discarded.
    TRY(open_dialog(pane));
    return generate(pane, focus);
}

} // namespace tn::gnotebook
