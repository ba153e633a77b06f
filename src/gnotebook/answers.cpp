#include "src/gnotebook/answers.h"

#include "records/json/writer.h"
#include "records/text/white_space.h"
#include "src/gnotebook/frame.h"
#include "src/gnotebook/pane_rules.h"
#include "src/platform/clipboard.h"

#include <random>

namespace tn::gnotebook {

using namespace std::chrono_literals;

namespace {

std::string text_or_empty(const json::Value& value)
{
    return value.is_string() ? value.as_string() : std::string();
}

// The page's Copy puts the answer's Markdown on the system clipboard, which
// the program reads itself: the page may not be allowed to read it. Before
// the click a marker of this call takes the clipboard's place, so only a
// text the page put there afterwards counts; a Copy that did nothing leaves
// the marker, never the user's own text. What the user had goes back.
Result<std::optional<std::string>> copied_by_page(const WebView& pane, const json::Value& copy)
{
    auto clipboard = platform::clipboard();
    if (!clipboard)
        return std::optional<std::string>();
    std::optional<std::string> before = clipboard->read_clipboard_text();
    std::random_device random;
    std::string marker = "tessarine-copy-" + std::to_string(random()) + "-" + std::to_string(random());
    if (!clipboard->set_clipboard_text(marker))
        return std::optional<std::string>();
    auto put_back = [&] { (void)clipboard->set_clipboard_text(before.value_or("")); };
    if (auto clicked = gnb_click(pane, copy); !clicked) {
        put_back();
        return clicked.error();
    }
    std::optional<std::string> copied;
    auto deadline = chat_model::clock()->now() + 2s;
    for (;;) {
        chat_model::pause_for(100ms);
        auto text = clipboard->read_clipboard_text();
        if (text && *text != marker) {
            if (!text::trim_white_space(*text).empty())
                copied = std::move(text);
            break;
        }
        if (chat_model::clock()->now() >= deadline)
            break;
    }
    put_back();
    return copied;
}

} // namespace

Result<void> gnb_ask(const std::string& text)
{
    WebView pane = TRY(gnb_pane_or_error());
    PageGate::Hold hold(page_gate());
    TRY(gnb_pane_on_site());
    TRY(gnb_show_tab(pane, Tab::Chat));
    TRY(answered_ok(TRY(gnb_eval(pane, "type(" + json::write_compact(json::Value(text)) + ")"))));
    auto deadline = chat_model::clock()->now() + 5s;
    for (;;) {
        chat_model::pause_for(250ms);
        json::Value composer = TRY(gnb_eval(pane, "composer()"));
        TRY(answered_ok(composer));
        if (!is_true(composer.find("disabled"))) {
            const json::Value* send = composer.find("send");
            return gnb_click(pane, send ? *send : json::Value());
        }
        if (chat_model::clock()->now() >= deadline)
            return Error(std::string(kWouldNotSend));
    }
}

Result<json::Value> gnb_reply()
{
    WebView pane = TRY(gnb_pane_or_error());
    return gnb_eval(pane, "reply()");
}

Result<std::string> gnb_last_answer()
{
    WebView pane = TRY(gnb_pane_or_error());
    PageGate::Hold hold(page_gate());
    TRY(gnb_show_tab(pane, Tab::Chat));
    json::Value copy = TRY(gnb_eval(pane, "copyLast()"));
    if (is_true(copy.find("ok"))) {
        if (auto copied = TRY(copied_by_page(pane, copy)))
            return std::move(*copied);
    }
    std::string plain = text_or_empty(TRY(gnb_eval(pane, "plainLast()")));
    if (plain.empty())
        return Error(std::string(kNoAnswerYet));
    return plain;
}

Result<std::string> gnb_show_source()
{
    WebView pane = TRY(gnb_pane_or_error());
    PageGate::Hold hold(page_gate());
    TRY(gnb_show_tab(pane, Tab::Chat));
    json::Value citations = TRY(gnb_eval(pane, "citations()"));
    if (!citations.is_array() || citations.as_array().empty())
        return Error(std::string(kNoCitation));
    json::Value last = citations.as_array().back();
    std::string before = text_or_empty(TRY(gnb_eval(pane, "sourceTitle()")));
    if (auto clicked = gnb_click(pane, last); !clicked)
        return Error("Couldn't open the citation: " + clicked.error().text());
    auto start = chat_model::clock()->now();
    auto deadline = start + 6s;
    for (;;) {
        chat_model::pause_for(300ms);
        std::string title = text_or_empty(TRY(gnb_eval(pane, "sourceTitle()")));
        auto now = chat_model::clock()->now();
        // A citation into the source the viewer already shows leaves the
        // title as it was; after 2 s that title is taken as the answer.
        if (!title.empty() && (title != before || now - start > 2s))
            return title;
        if (now >= deadline)
            return Error(std::string(kSourceNotOpened));
    }
}

} // namespace tn::gnotebook
