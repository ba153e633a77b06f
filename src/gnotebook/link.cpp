/*
 * Ties the notebook folder that holds a note to an AI notebook page. A folder counts as a notebook
 * when it holds the notebook data file, which stores the canonical link and the view (tab and
 * source). gnb_remember and gnb_sync copy the pane's current address and view into that data.
 * gnb_open_linked, gnb_goto_list and gnb_go navigate the pane under the page gate, adding an
 * account. gnb_linked, gnb_sibling and gnb_state only read. find_sibling_notebook looks for a
 * folder with the same companion base name two levels up, so one link can be shared by two
 * notebooks.
 */
#include "src/gnotebook/link.h"

#include "records/json/writer.h"
#include "src/gnotebook/account.h"
#include "src/gnotebook/address.h"
#include "src/gnotebook/frame.h"
#include "src/gnotebook/pane_rules.h"
#include "src/naming/note_naming.h"
#include "src/naming/text_case.h"
#include "src/notebook/notebook_folder.h"
#include "src/platform/child_webviews.h"

namespace tn::gnotebook {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using chat_model::clock;
using chat_model::pause_for;

namespace {

bool holds_notebook_data(const fs::path& folder)
{
    std::error_code error;
    // Both checks share one error_code; any filesystem error reads as false.
    return fs::is_directory(folder, error) && fs::is_regular_file(folder / notebook::kNotebookDataName, error);
}

std::optional<std::string> stored_url(const fs::path& folder)
{
    // Unreadable data gives no link, the same as an unlinked folder.
    auto data = notebook::read_notebook_data(folder);
    if (!data)
        return std::nullopt;
    return data->gemini_notebook_url;
}

// The framework's navigation of the pane, after the address reads as one.
Result<void> navigate(const std::string& address)
{
    // Text that does not parse as an absolute address is rejected before the child webviews are
    // asked. Without them, the error is kPaneMissing.
    TRY(check_address(address));
    auto views = platform::child_webviews();
    if (!views)
        return Error(std::string(kPaneMissing));
    return views->load(kPaneLabel, address);
}

std::optional<std::string> text_member(const json::Value& value, std::string_view key)
{
    const json::Value* member = value.find(key);
    if (member && member->is_string())
        return member->as_string();
    return std::nullopt;
}

std::optional<std::string> remembered_account()
{
    auto account = gnb_account();
    // Only the account text of the remembered record is used.
    return account ? std::optional<std::string>(account->account) : std::nullopt;
}

} // namespace

std::optional<fs::path> note_notebook_dir(const fs::path& note)
{
    // A bare name such as "a.md" has no parent and gives nothing. The parent itself must hold the
    // notebook data file.
    if (!note.has_parent_path())
        return std::nullopt;
    fs::path parent = note.parent_path();
    if (parent.empty() || !holds_notebook_data(parent))
        return std::nullopt;
    return parent;
}

std::optional<fs::path> find_sibling_notebook(const fs::path& notebook)
{
    fs::path own = notebook;
    // A path ending in a separator has an empty filename, so "/x/Notes/" becomes "/x/Notes" before
    // its name is read.
    if (own.filename().empty())
        own = own.parent_path();
    if (own.filename().empty())
        return std::nullopt;
    std::string base = naming::companion_base_name(naming::lossy_text(own.filename()));
    fs::path parent = own.parent_path();
    // The parent must exist and have a parent of its own that is not itself. For own "/a/b/Notes"
    // the search runs over the folders of "/a".
    if (parent.empty() || parent == own || !parent.has_parent_path() || parent.parent_path() == parent)
        return std::nullopt;
    fs::path grand = parent.parent_path();
    std::error_code error;
    // An error opening or advancing the outer listing gives nothing. An error inside one folder
    // only skips the rest of that folder.
    fs::directory_iterator outer(grand, error);
    if (error)
        return std::nullopt;
    for (; outer != fs::directory_iterator(); outer.increment(error)) {
        if (error)
            return std::nullopt;
        std::error_code kind;
        if (!outer->is_directory(kind))
            continue;
        std::error_code inner_error;
        fs::directory_iterator inner(outer->path(), inner_error);
        if (inner_error)
            continue;
        for (; inner != fs::directory_iterator(); inner.increment(inner_error)) {
            if (inner_error)
                break;
            const fs::path& candidate = inner->path();
            // Candidates are the subfolders of every folder under the grandparent, own's siblings
            // included; own itself is skipped so it never matches.
            if (candidate == own)
                continue;
            if (!holds_notebook_data(candidate))
                continue;
            // The first match in listing order is returned; the filesystem library does not fix
            // that order.
            if (naming::companion_base_name(naming::lossy_text(candidate.filename())) == base)
                return candidate;
        }
    }
    return std::nullopt;
}

Result<json::Value> gnb_linked(const std::string& note_path)
{
    json::Object answer;
    auto folder = note_notebook_dir(note_path);
    if (!folder) {
        // A note outside any notebook is not an error: the answer's url is null.
        answer.set("url", json::Value());
        return json::Value(std::move(answer));
    }
    // Here unreadable data is an error, unlike in stored_url.
    app::NotebookData data = TRY(notebook::read_notebook_data(*folder));
    answer.set("url", data.gemini_notebook_url ? json::Value(*data.gemini_notebook_url) : json::Value());
    return json::Value(std::move(answer));
}

json::Value gnb_sibling(const std::string& note_path)
{
    auto folder = note_notebook_dir(note_path);
    if (!folder)
        return json::Value();
    auto sibling = find_sibling_notebook(*folder);
    if (!sibling)
        return json::Value();
    auto own_url = stored_url(*folder);
    auto sibling_url = stored_url(*sibling);
    json::Object answer;
    answer.set("name", json::Value(naming::lossy_text(sibling->filename())));
    answer.set("path", json::Value(naming::lossy_text(*sibling)));
    // linked is true only when both folders store a link and the two texts are equal.
    answer.set("linked", json::Value(own_url && sibling_url && *own_url == *sibling_url));
    return json::Value(std::move(answer));
}

Result<json::Value> gnb_remember(const std::string& note_path, bool also)
{
    auto folder = note_notebook_dir(note_path);
    if (!folder)
        return Error("Open a note that is inside a notebook.");
    auto pane = gnb_pane();
    if (!pane)
        return Error(std::string(kPaneMissing));
    TRY(gnb_pane_on_site());
    json::Value state = TRY(gnb_eval(*pane, "state()"));
    auto url = text_member(state, "url");
    // Only a page whose address canonicalises to a notebook address can be remembered; any other
    // page gives kNoNotebook.
    auto canonical = url ? canonical_notebook_url(*url) : std::nullopt;
    if (!canonical)
        return Error(std::string(kNoNotebook));
    app::GeminiView view = read_gemini_view(state);
    app::NotebookData data = TRY(notebook::read_notebook_data(*folder));
    data.gemini_notebook_url = *canonical;
    data.gemini_view = view;
    TRY(notebook::write_notebook_data(*folder, data));
    // The own folder is written first, so a failure reading or writing the sibling returns an
    // error with that first write already done.
    if (also) {
        if (auto sibling = find_sibling_notebook(*folder)) {
            app::NotebookData other = TRY(notebook::read_notebook_data(*sibling));
            other.gemini_notebook_url = *canonical;
            other.gemini_view = view;
            TRY(notebook::write_notebook_data(*sibling, other));
        }
    }
    json::Object answer;
    answer.set("url", json::Value(*canonical));
    const json::Value* title = state.find("title");
    // The title is copied as the page gave it, whatever its type, or null when it is absent.
    answer.set("title", title ? *title : json::Value());
    return json::Value(std::move(answer));
}

Result<void> gnb_open_linked(const std::string& note_path, const std::optional<std::string>& account)
{
    auto folder = note_notebook_dir(note_path);
    if (!folder)
        return Error("Open a note that is inside a notebook.");
    app::NotebookData data = TRY(notebook::read_notebook_data(*folder));
    std::optional<app::GeminiView> view = data.gemini_view;
    // The stored link is canonicalised again; a link that no longer reads as a notebook address
    // counts as not linked.
    auto linked = data.gemini_notebook_url ? canonical_notebook_url(*data.gemini_notebook_url) : std::nullopt;
    if (!linked)
        return Error("This notebook is not linked to a Gemini notebook yet.");
    // Waits up to 8 s, checking every 200 ms, for the pane to appear. This happens before the gate
    // is taken, so the wait does not hold back other page work.
    auto pane_deadline = clock()->now() + 8s;
    std::optional<WebView> pane;
    for (;;) {
        pane = gnb_pane();
        if (pane)
            break;
        if (clock()->now() >= pane_deadline)
            return Error(std::string(kPaneMissing));
        pause_for(200ms);
    }
    PageGate::Hold hold(page_gate());
    // An account passed in wins over the remembered one.
    std::optional<std::string> chosen = account ? account : remembered_account();
    TRY(navigate(with_authuser(*linked, chosen)));
    std::string id = linked->substr(linked->rfind('/') + 1);
    // Waits up to 12 s, checking every 500 ms, for the page to show that id with a non-empty
    // title. A failed evaluation counts as not loaded yet. A timeout returns success without
    // restoring the view.
    auto page_deadline = clock()->now() + 12s;
    for (;;) {
        pause_for(500ms);
        auto state = gnb_eval(*pane, "state()");
        if (state) {
            auto shown = text_member(*state, "id");
            auto title = text_member(*state, "title");
            if (shown && *shown == id && title && !title->empty())
                break;
        }
        if (clock()->now() >= page_deadline)
            return {};
    }
    // The view is restored on a best-effort basis: failures of the tab switch or the source click
    // are ignored.
    if (!view)
        return {};
    if (view->tab) {
        if (auto tab = gnb_pane_tab(*view->tab))
            (void)gnb_show_tab(*pane, *tab);
    }
    if (view->source) {
        auto answer = gnb_eval(*pane, "openSource(" + json::write_compact(json::Value(*view->source)) + ")");
        if (answer && is_true(answer->find("ok")))
            (void)gnb_click(*pane, *answer);
    }
    return {};
}

Result<bool> gnb_sync(const std::string& note_path)
{
    auto folder = note_notebook_dir(note_path);
    auto pane = gnb_pane();
    // A missing folder, a missing pane or an off-site page reports false instead of an error.
    if (!folder || !pane || !gnb_pane_on_site())
        return false;
    json::Value state = TRY(gnb_eval(*pane, "state()"));
    auto url = text_member(state, "url");
    auto canonical = url ? canonical_notebook_url(*url) : std::nullopt;
    if (!canonical)
        return false;
    // Signed-out or broken pages are never recorded.
    if (is_true(state.find("signedOut")) || is_true(state.find("broken")))
        return false;
    app::GeminiView view = read_gemini_view(state);
    app::NotebookData data = TRY(notebook::read_notebook_data(*folder));
    // Only a folder that is already linked is updated; sync never creates a link.
    if (!data.gemini_notebook_url)
        return false;
    // When neither the link nor the view changed, the data file is left unwritten and the answer
    // is false.
    if (*data.gemini_notebook_url == *canonical && data.gemini_view && *data.gemini_view == view)
        return false;
    data.gemini_notebook_url = *canonical;
    data.gemini_view = view;
    TRY(notebook::write_notebook_data(*folder, data));
    return true;
}

Result<void> gnb_goto_list(const std::optional<std::string>& account)
{
    if (!gnb_pane())
        return Error(std::string(kPaneMissing));
    PageGate::Hold hold(page_gate());
    return navigate(with_authuser(gnb_home_address(), account));
}

json::Value gnb_state()
{
    json::Object closed;
    auto pane = gnb_pane();
    if (!pane) {
        closed.set("open", json::Value(false));
        return json::Value(std::move(closed));
    }
    auto read = gnb_eval(*pane, "state()");
    // A failed or non-object state becomes an empty object, so "open" can still be set on it.
    json::Value state = read && read->is_object() ? *read : json::Value(json::Object());
    // The second argument is true only when no gate hold is waiting or running.
    sync_gnb_account_from_page(state, !page_gate().held());
    state.as_object().set("open", json::Value(true));
    return state;
}

Result<void> gnb_go(const std::string& url)
{
    // The address is checked before the pane, so a non-notebook address reports that even when the
    // pane is closed.
    auto canonical = canonical_notebook_url(url);
    if (!canonical)
        return Error("That is not a Gemini notebook page.");
    if (!gnb_pane())
        return Error(std::string(kPaneMissing));
    PageGate::Hold hold(page_gate());
    return navigate(with_authuser(*canonical, remembered_account()));
}

} // namespace tn::gnotebook
