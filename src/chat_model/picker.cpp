/*
 * Reads and changes a chat site's model picker inside the hidden quick view. It evaluates
 * picker-library calls (tnmState, tnmMenu, tnmMenuOpen), clicks at the points those calls return,
 * and pauses so the page can react. chat_model_run is the entry: it keeps the quick view in use,
 * waits for a picker, then lists the choices, sets one or reports the current one.
 * read_picker_menu opens a candidate's menu and walks its submenus, and open_model_menu closes
 * whatever menu is left open; set_choice and list_choices use them as a pair. Answers are JSON
 * objects with ok and an optional current, groups and why.
 */
#include "src/chat_model/picker.h"

#include "records/json/writer.h"
#include "records/text/white_space.h"
#include "src/chat_model/options.h"
#include "src/chat_model/page_scripts.h"
#include "src/chat_model/quick_views.h"
#include "src/chat_model/sites.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace tn::chat_model {

namespace {

using namespace std::chrono_literals;

// The why texts of failed answers.
constexpr std::string_view kNotReady = "the chat page is not ready";
constexpr std::string_view kNoPicker = "no model picker found on the page";
constexpr std::string_view kNoChoices = "found no choices on the page";
constexpr std::string_view kNotTaken = "the page did not take that choice";

// Tolerant readers: a member of the wrong type reads as empty, never as an error.
std::string text_of(const json::Value& value)
{
    return value.is_string() ? value.as_string() : std::string();
}

bool is_true(const json::Value& value)
{
    return value.is_bool() && value.as_bool();
}

json::Array array_of(const json::Value& value)
{
    return value.is_array() ? value.as_array() : json::Array();
}

std::string menu_call(const json::Value& candidate)
{
    // The label is written as a JSON string, so a label containing quotes stays one argument; a
    // label Model gives tnmMenu("Model").
    return "tnmMenu(" + json::write_compact(json::Value(text_of(json_member(candidate, "label")))) + ")";
}

// Each optional field is set only when given; a current given as an empty string still appears,
// unlike an absent one.
json::Value answer(bool ok, std::optional<std::string> current, std::optional<std::string_view> why,
    std::optional<json::Array> groups = std::nullopt)
{
    json::Object out;
    out.set("ok", json::Value(ok));
    if (current)
        out.set("current", json::Value(*current));
    if (groups)
        out.set("groups", json::Value(std::move(*groups)));
    if (why)
        out.set("why", json::Value(*why));
    return json::Value(std::move(out));
}

std::string current_of(const json::Value& state)
{
    return toggle_labels_joined(pick_model_candidate(state), state);
}

std::string no_choice_why(std::string_view label)
{
    return "no choice called \"" + std::string(label) + "\" on the page";
}

// A group of `fresh` brings options the collected groups lack.
bool brings_new_options(const json::Value& group, const json::Array& collected)
{
    for (const json::Value& option : array_of(json_member(group, "options"))) {
        const json::Value& label = json_member(option, "label");
        // Options whose label is not a string never count as new.
        if (label.is_string() && !find_menu_option(collected, label.as_string()))
            return true;
    }
    return false;
}

// The option named `wanted`: in the live menu first, then in what was
// collected. Without a group the first of that name wins; with one, the
// last of that name under a group of that title.
std::optional<json::Value> pick_option(
    const json::Array& live, const json::Array& collected, std::string_view wanted, std::string_view group)
{
    std::string want = normalize_label(wanted);
    std::string want_group = normalize_label(group);
    // The live menu is searched in full before the collected groups, so any match there wins over
    // a better-titled match among the collected ones.
    for (const json::Array* groups : { &live, &collected }) {
        std::optional<json::Value> chosen;
        for (const json::Value& g : *groups) {
            std::string title = normalize_label(text_of(json_member(g, "title")));
            for (const json::Value& option : array_of(json_member(g, "options"))) {
                std::string label = normalize_label(text_of(json_member(option, "label")));
                if (label.empty() || label != want)
                    continue;
                // The first match is kept unless a later one sits under the wanted group's title.
                // With Fast under Legacy and then Fast under Models, and group Models, the second
                // is chosen; with no group, the first.
                if (!chosen || (!want_group.empty() && !title.empty() && title == want_group))
                    chosen = option;
            }
        }
        if (chosen)
            return chosen;
    }
    return std::nullopt;
}

// Sets the option or switch named `label` (group: the title of its group,
// may be empty). A switch or option that did not take is not ok.
json::Value set_choice(const WebView& view, std::string_view label, std::string_view group)
{
    json::Value state = eval_composer_script(view, "tnmState()");
    // Switches are tried before any menu option with the same label.
    for (const json::Value& toggle : json_toggles(state)) {
        if (!labels_match(text_of(json_member(toggle, "label")), label))
            continue;
        auto point = json_point(toggle);
        // A matching switch with no point ends the switch search, and the menus are tried instead.
        if (!point)
            break;
        click_at(view, point->first, point->second);
        // The pause lets the page redraw before the state is read again.
        pause_for(500ms);
        json::Value after = eval_composer_script(view, "tnmState()");
        // The same switch still showing the same state: the click did not take.
        const json::Value& before_on = json_member(toggle, "on");
        for (const json::Value& now : json_toggles(after)) {
            if (!labels_match(text_of(json_member(now, "label")), label))
                continue;
            const json::Value& now_on = json_member(now, "on");
            // If the switch is gone afterwards, or either state is not a boolean, the click counts
            // as taken.
            if (before_on.is_bool() && now_on.is_bool() && before_on.as_bool() == now_on.as_bool())
                return answer(false, std::nullopt, kNotTaken);
            break;
        }
        return answer(true, current_of(after), std::nullopt);
    }
    json::Array candidates = array_of(json_member(state, "candidates"));
    // At most the first three candidates are opened. Each is read with the wanted label, so the
    // submenu walk can stop as soon as that label shows.
    for (size_t i = 0; i < candidates.size() && i < 3; ++i) {
        const json::Value& candidate = candidates[i];
        json::Array collected = read_picker_menu(view, candidate, std::string(label));
        // The menu is read again while still open, giving the options' points as they stand now.
        json::Array live = array_of(json_member(eval_composer_script(view, menu_call(candidate)), "groups"));
        auto option = pick_option(live, collected, label, group);
        // An option without a point cannot be clicked: it counts as not found.
        auto point = option ? json_point(*option) : std::nullopt;
        if (point) {
            click_at(view, point->first, point->second);
            pause_for(700ms);
            // After the click, any menu left open is closed before the new state is read.
            open_model_menu(view, candidate);
            pause_for(200ms);
            return answer(true, current_of(eval_composer_script(view, "tnmState()")), std::nullopt);
        }
        // A candidate without the option has its menu closed before the next one is opened.
        open_model_menu(view, candidate);
    }
    return answer(false, std::nullopt, no_choice_why(label));
}

// The host's state once the page shows a picker or a switch: up to 8 tries
// 0.8 s apart; the answer to give when it never does.
std::optional<json::Value> wait_for_picker(const WebView& view, json::Value& failure)
{
    // Until the page answers anything, the failure stays "not ready". Once any try returns a
    // non-null state without ok, it becomes "no picker" for good.
    failure = answer(false, std::string(), kNotReady);
    for (int attempt = 0; attempt < 8; ++attempt) {
        json::Value state = eval_composer_script(view, "tnmState()");
        if (is_true(json_member(state, "ok")))
            return state;
        if (!state.is_null())
            failure = answer(false, std::string(), kNoPicker);
        // The pause follows every failed try, the last one too, so a page that never shows a
        // picker costs about 6.4 s.
        pause_for(800ms);
    }
    return std::nullopt;
}

json::Value list_choices(const WebView& view)
{
    json::Value state = eval_composer_script(view, "tnmState()");
    if (!is_true(json_member(state, "ok")))
        return answer(false, std::string(), kNoPicker);
    json::Array found;
    std::optional<std::string> found_label;
    json::Array candidates = array_of(json_member(state, "candidates"));
    for (size_t i = 0; i < candidates.size() && i < 3; ++i) {
        json::Array groups = read_picker_menu(view, candidates[i], std::nullopt);
        size_t count = 0;
        for (const json::Value& g : groups)
            count += array_of(json_member(g, "options")).size();
        // A menu counts when it has two or more options, or one option whose first group is a
        // switch group. The first usable candidate ends the search.
        bool usable = !groups.empty() && (count >= 2 || (count == 1 && is_true(json_member(groups[0], "toggle"))));
        if (usable) {
            found = groups;
            const json::Value& label = json_member(candidates[i], "label");
            if (label.is_string())
                found_label = label.as_string();
        }
        // Every opened menu is closed, usable or not, before the next candidate is tried or the
        // answer is built.
        open_model_menu(view, candidates[i]);
        if (usable)
            break;
    }
    json::Array extra;
    // Switches not already among the menu's options are added as one untitled switch group; each
    // is selected only when its state is on.
    for (const json::Value& toggle : json_toggles(state)) {
        std::string label = text_of(json_member(toggle, "label"));
        bool shown = false;
        for (const json::Value& g : found)
            for (const json::Value& option : array_of(json_member(g, "options")))
                shown = shown || labels_match(text_of(json_member(option, "label")), label);
        if (shown)
            continue;
        json::Object option;
        option.set("label", json::Value(label));
        option.set("desc", json::Value(""));
        option.set("selected", json::Value(is_true(json_member(toggle, "on"))));
        extra.emplace_back(std::move(option));
    }
    if (!extra.empty()) {
        json::Object g;
        g.set("title", json::Value(""));
        g.set("toggle", json::Value(true));
        g.set("options", json::Value(std::move(extra)));
        found.emplace_back(std::move(g));
    }
    if (found.empty())
        return answer(false, toggle_labels_joined(found_label, state), kNoChoices);
    json::Array records = model_option_records(json::Value(found));
    std::optional<std::string> chosen;
    // The break below means only the first non-switch record is looked at; its first selected
    // option names the current model.
    for (const json::Value& record : records) {
        if (is_true(json_member(record, "toggle")))
            continue;
        for (const json::Value& option : array_of(json_member(record, "options"))) {
            if (is_true(json_member(option, "selected")) && json_member(option, "label").is_string()) {
                chosen = json_member(option, "label").as_string();
                break;
            }
        }
        break;
    }
    // The picker button's label is preferred over the selected option when both are known.
    return answer(true, toggle_labels_joined(found_label ? found_label : chosen, state), std::nullopt, records);
}

} // namespace

json::Value eval_composer_script(const WebView& view, std::string_view call)
{
    // Any evaluation failure reads as null.
    auto value = page_eval(view, composer_call_script(call));
    return value ? std::move(value.value()) : json::Value();
}

void open_model_menu(const WebView& view, const json::Value& point)
{
    for (int press = 0; press < 3; ++press) {
        // Each press first asks whether a menu is open; once none is, nothing more is sent.
        if (!is_true(eval_composer_script(view, "tnmMenuOpen()")))
            return;
        // Escape goes out as a DevTools key down and key up with Windows key code 27; their errors
        // are ignored.
        for (const char* type : { "keyDown", "keyUp" }) {
            json::Object key;
            key.set("type", json::Value(type));
            key.set("key", json::Value("Escape"));
            key.set("code", json::Value("Escape"));
            key.set("windowsVirtualKeyCode", json::Value(27));
            (void)devtools_call(view, "Input.dispatchKeyEvent", json::Value(std::move(key)));
        }
        pause_for(250ms);
    }
    if (!is_true(eval_composer_script(view, "tnmMenuOpen()")))
        return;
    // If three Escapes left a menu open, a click on the given point is the last attempt; without a
    // point the menu stays open.
    if (auto at = json_point(point)) {
        click_at(view, at->first, at->second);
        pause_for(250ms);
    }
}

json::Array read_picker_menu(
    const WebView& view, const json::Value& candidate, const std::optional<std::string>& wanted)
{
    if (auto point = json_point(candidate))
        click_at(view, point->first, point->second);
    // The wait gives the menu time to open before it is read.
    pause_for(600ms);
    std::string call = menu_call(candidate);
    json::Value menu = eval_composer_script(view, call);
    json::Array groups = array_of(json_member(menu, "groups"));
    json::Array subs = array_of(json_member(menu, "subs"));
    std::vector<std::string> visited;
    // At most four submenus are walked. The walk stops early when the wanted label appears or no
    // unvisited submenu is left; with nothing wanted, only the latter ends it.
    for (int pass = 0; pass < 4; ++pass) {
        if (wanted && find_menu_option(groups, *wanted))
            break;
        auto next = std::find_if(subs.begin(), subs.end(), [&](const json::Value& sub) {
            // Submenus are remembered by label, so two with the same label are visited once.
            return std::find(visited.begin(), visited.end(), text_of(json_member(sub, "label"))) == visited.end();
        });
        if (next == subs.end())
            break;
        json::Value sub = *next;
        std::string sub_label = text_of(json_member(sub, "label"));
        visited.push_back(sub_label);
        if (auto point = json_point(sub)) {
            json::Object hover;
            // A hover comes before the click, so a submenu gets both events whether it opens on
            // hover or on click.
            hover.set("type", json::Value("mouseMoved"));
            hover.set("x", json::Value(point->first));
            hover.set("y", json::Value(point->second));
            (void)devtools_call(view, "Input.dispatchMouseEvent", json::Value(std::move(hover)));
            pause_for(250ms);
            click_at(view, point->first, point->second);
        }
        pause_for(650ms);
        json::Value again = eval_composer_script(view, call);
        // Only groups holding an option not yet collected are added. An untitled one takes the
        // submenu's label as its title, which pick_option can then match as a group.
        for (json::Value group : array_of(json_member(again, "groups"))) {
            if (!brings_new_options(group, groups))
                continue;
            if (text_of(json_member(group, "title")).empty() && group.is_object())
                group.as_object().set("title", json::Value(sub_label));
            groups.push_back(std::move(group));
        }
        // The submenu list is replaced from the new read; the visited labels keep entries from
        // being opened twice.
        if (json_member(again, "subs").is_array())
            subs = json_member(again, "subs").as_array();
    }
    return groups;
}

json::Value choose_model_for_quick(const WebView& view, std::string_view label)
{
    // An empty group means the first option with that label wins.
    return set_choice(view, label, "");
}

bool apply_model_prefs(const WebView& view, const json::Value& prefs)
{
    json::Value state = eval_composer_script(view, "tnmState()");
    bool changed = false;
    const json::Value& toggles = json_member(prefs, "toggles");
    if (toggles.is_object()) {
        json::Array page = json_toggles(state);
        // The object keeps its keys in byte order.
        for (const auto& [wanted_label, wanted] : toggles.as_object()) {
            // Wishes that are not booleans are skipped, and only the first page switch with a
            // matching label is considered.
            if (!wanted.is_bool())
                continue;
            for (const json::Value& toggle : page) {
                if (!labels_match(text_of(json_member(toggle, "label")), wanted_label))
                    continue;
                const json::Value& on = json_member(toggle, "on");
                auto point = json_point(toggle);
                // A click happens only when the switch's state differs and it has a point. Points
                // come from the state read before any click.
                if (on.is_bool() && on.as_bool() != wanted.as_bool() && point) {
                    click_at(view, point->first, point->second);
                    pause_for(400ms);
                    changed = true;
                }
                break;
            }
        }
    }
    std::string model = text_of(json_member(prefs, "model"));
    // A blank model wish leaves the model alone.
    if (text::trim_white_space(model).empty())
        return changed;
    // Each of these checks counts the model as already set: no current label, a matching label,
    // the normalized wish contained in the normalized current label, or a shown label matching the
    // current one.
    auto current = pick_model_candidate(state);
    if (!current)
        return changed;
    if (labels_match(model, *current))
        return changed;
    std::string wanted = normalize_label(model);
    if (!wanted.empty() && normalize_label(*current).find(wanted) != std::string::npos)
        return changed;
    const json::Value& shown = json_member(prefs, "shown");
    if (shown.is_string() && labels_match(shown.as_string(), *current))
        return changed;
    // Only an ok answer from the choice counts as a change.
    if (is_true(json_member(choose_model_for_quick(view, model), "ok")))
        changed = true;
    return changed;
}

Result<json::Value> chat_model_run(const std::filesystem::path& app_root, const std::string& host,
    const std::string& action, const std::optional<std::string>& group, const std::optional<std::string>& label)
{
    // Only these three sites have a picker; the other pane keys are refused.
    if (host != "chatgpt" && host != "claude" && host != "gemini")
        return Error("unknown chat");
    std::string quick_label = quick_webview_label(host);
    // A release that comes while the menu is read leaves the view open.
    QuickViewUse use(quick_label);
    QuickView quick = TRY(quick_chat_webview(app_root, host));
    // A newly made quick view gets 1.5 s before the picker is awaited.
    if (quick.created)
        pause_for(1500ms);
    auto view = find_webview(quick.label);
    // A missing view gives an ok Result holding a failed answer, like every picker failure below.
    // Only an unknown host or a failed quick view becomes an Error.
    if (!view)
        return answer(false, std::string(), kNotReady);
    json::Value failure;
    auto state = wait_for_picker(*view, failure);
    if (!state)
        return failure;
    if (action == "list")
        return list_choices(*view);
    // A missing group or label is passed on as empty.
    if (action == "set")
        return set_choice(*view, label.value_or(""), group.value_or(""));
    // Any other action, "read" among them, answers the current choice from the state already
    // waited for.
    return answer(true, current_of(*state), std::nullopt);
}

} // namespace tn::chat_model
