#include "src/gnotebook/answers.h"

#include "records/json/writer.h"
#include "records/text/white_space.h"
#include "src/gnotebook/frame.h"
#include "src/platform/clipboard.h"

namespace tn::gnotebook {

using namespace std::chrono_literals;

namespace {

std::string text_or_empty(const json::Value& value)
{
    return value.is_string() ? value.as_string() : std::string();
}

// The clipboard after the page's Copy: what it holds when that is more than
// white space. The page puts the answer's Markdown on the system clipboard,
// which the program reads itself: the page may not be allowed to read it.
std::optional<std::string> copied_text()
{
    auto clipboard = platform::clipboard();
    if (!clipboard)
        return std::nullopt;
    auto text = clipboard->read_clipboard_text();
    if (!text || text::trim_white_space(*text).empty())
        return std::nullopt;
    return text;
}

} // namespace

Result<void> gnb_ask(const std::string& text)
{
    WebView pane = TRY(gnb_pane_or_error());
    PageGate::Hold hold(page_gate());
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
        TRY(gnb_click(pane, copy));
        chat_model::pause_for(400ms);
        if (auto text = copied_text())
            return std::move(*text);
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
