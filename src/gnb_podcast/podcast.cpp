/*
 * Reads and drives the audio overviews listed on the pane's Studio tab by running page scripts and
 * clicking what they report. Each public call gets the pane and holds the page gate for its whole
 * run, so other page work does not interleave. It then shows the Studio tab and evaluates
 * audioItems(), and items_of turns the answer into title and ready pairs that the callers filter.
 * gnb_podcast_download also dismisses an open dialog, attaches the download handler, and clicks
 * the item's menu and then its Download entry; the file itself is left to the download handler.
 */
#include "src/gnb_podcast/podcast.h"

#include "src/gnb_podcast/downloads.h"
#include "src/gnotebook/frame.h"

#include <algorithm>

namespace tn::gnb_podcast {

using namespace std::chrono_literals;
using gnotebook::WebView;

namespace {

// entry points into the answer value, so an Item must not outlive the json::Value it came from.
struct Item {
    const json::Value* entry;
    std::string title;
    bool ready;
};

// The listed overviews in page order; entries without a text title are
// left out, and an answer that is not a list lists nothing.
std::vector<Item> items_of(const json::Value& answer)
{
    std::vector<Item> items;
    if (!answer.is_array())
        return items;
    for (const json::Value& entry : answer.as_array()) {
        const json::Value* title = entry.find("title");
        if (title && title->is_string())
            items.push_back(Item { &entry, title->as_string(), gnotebook::is_true(entry.find("ready")) });
    }
    return items;
}

Result<json::Value> listed(const WebView& pane)
{
    // The list is read only after switching to Studio; a failure to switch is returned before any
    // script runs.
    TRY(gnotebook::gnb_show_tab(pane, gnotebook::Tab::Studio));
    return gnotebook::gnb_eval(pane, "audioItems()");
}

} // namespace

Result<std::vector<std::string>> gnb_audio_titles()
{
    WebView pane = TRY(gnotebook::gnb_pane_or_error());
    // Held until return, across both the tab switch and the script.
    gnotebook::PageGate::Hold hold(gnotebook::page_gate());
    std::vector<std::string> titles;
    for (Item& item : items_of(TRY(listed(pane))))
        titles.push_back(std::move(item.title));
    return titles;
}

Result<std::vector<std::string>> gnb_audio_ready()
{
    WebView pane = TRY(gnotebook::gnb_pane_or_error());
    gnotebook::PageGate::Hold hold(gnotebook::page_gate());
    std::vector<std::string> titles;
    for (Item& item : items_of(TRY(listed(pane))))
        if (item.ready && !item.title.empty())
            titles.push_back(std::move(item.title));
    return titles;
}

Result<std::optional<std::string>> gnb_podcast_ready(const std::vector<std::string>& known)
{
    WebView pane = TRY(gnotebook::gnb_pane_or_error());
    gnotebook::PageGate::Hold hold(gnotebook::page_gate());
    for (Item& item : items_of(TRY(listed(pane))))
        if (item.ready && std::find(known.begin(), known.end(), item.title) == known.end())
            return std::optional<std::string>(std::move(item.title));
    return std::optional<std::string>();
}

Result<void> gnb_podcast_download(platform::AppHandle* app, const std::string& title)
{
    WebView pane = TRY(gnotebook::gnb_pane_or_error());
    gnotebook::PageGate::Hold hold(gnotebook::page_gate());
    TRY(gnotebook::gnb_show_tab(pane, gnotebook::Tab::Studio));
    json::Value close = TRY(gnotebook::gnb_eval(pane, "closeDialog()"));
    // The dialog is clicked only when closeDialog() answers with a numeric "x". The pause gives it
    // time to close before the list is read.
    if (const json::Value* x = close.find("x"); x && x->is_number()) {
        TRY(gnotebook::gnb_click(pane, close));
        chat_model::pause_for(300ms);
    }
    // The handler goes on before the menu click, so the download that the click starts is caught.
    TRY(install_download_handler(app));
    // The tab is already shown, so the list is read directly instead of through listed.
    json::Value answer = TRY(gnotebook::gnb_eval(pane, "audioItems()"));
    std::vector<Item> items = items_of(answer);
    auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.title == title; });
    if (found == items.end())
        return Error(std::string(kNoLongerListed));
    const json::Value* more = found->entry->find("more");
    // An entry without "more" passes an empty value, leaving the outcome to gnb_click.
    TRY(gnotebook::gnb_click(pane, more ? *more : json::Value()));
    // Waits for the menu to open before asking for its Download entry.
    chat_model::pause_for(500ms);
    json::Value download = TRY(gnotebook::gnb_eval(pane, "menuDownload()"));
    // A failed click gives the same missing-item error, and gnb_click's own error is dropped.
    if (!gnotebook::answered_ok(download) || !gnotebook::gnb_click(pane, download))
        return Error(std::string(kNoDownloadItem));
    return {};
}

} // namespace tn::gnb_podcast
