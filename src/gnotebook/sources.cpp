/*
 * Drives the notebook page's Sources tab through gnb_eval scripts and clicks, keeping the upload
 * record in step with what the page lists. Uploads go in batches of kBatch. For each batch the
 * code counts sources, opens Add sources and has catchUpload() capture the page's file input. It
 * then stages copies, checks the pane is still on the web app, sets the files and waits up to 45 s
 * for the page to list them. The record is written after each delete and each batch, so an error
 * or cancel part way leaves it matching what was sent so far.
 */
#include "src/gnotebook/sources.h"

#include "records/json/writer.h"
#include "src/gnotebook/cancel_flag.h"
#include "src/gnotebook/pane_rules.h"

#include <algorithm>

namespace tn::gnotebook {

using namespace std::chrono_literals;
using chat_model::clock;
using chat_model::pause_for;

namespace {

constexpr size_t kBatch = 10;

std::string json_text(const std::string& text)
{
    return json::write_compact(json::Value(text));
}

// One retry only. If the first addSources() lacks ok, it waits, closes stray UI, shows the Sources
// tab again and asks once more, returning that second answer whatever it is.
Result<json::Value> eval_add_sources(const WebView& pane)
{
    json::Value answer = TRY(gnb_eval(pane, "addSources()"));
    if (is_true(answer.find("ok")))
        return answer;
    pause_for(1200ms);
    TRY(gnb_dismiss_stray_ui(pane));
    TRY(gnb_show_tab(pane, Tab::Sources));
    return gnb_eval(pane, "addSources()");
}

struct BatchWait {
    bool timed_out = false;
    std::vector<bool> listed; // the last check's flags (empty when it failed)
};

// The wait ends when either test holds: every name is listed, or the source count has grown by the
// batch size over before. With before 12 and 3 names, a count of 15 ends it even if sourcesListed
// lags. Checks run every 1.5 s after a first 1.5 s pause until 45 s pass. A failed sourcesListed
// leaves listed empty, while a failed sourceCount ends the wait with its error.
Result<BatchWait> wait_for_batch(const WebView& pane, const std::vector<std::string>& names, uint64_t before)
{
    auto deadline = clock()->now() + 45s;
    pause_for(1500ms);
    for (;;) {
        BatchWait wait;
        auto flags = gnb_sources_listed(pane, names);
        if (flags)
            wait.listed = *flags;
        bool listed = wait.listed.size() == names.size()
            && std::all_of(wait.listed.begin(), wait.listed.end(), [](bool f) { return f; });
        json::Value count = TRY(gnb_eval(pane, "sourceCount()"));
        auto number = whole_number(count);
        bool enough = number && *number >= before + names.size();
        if (enough || listed)
            return wait;
        if (clock()->now() >= deadline) {
            wait.timed_out = true;
            return wait;
        }
        pause_for(1500ms);
    }
}

} // namespace

// The names go to the page as one JSON array. A non-array answer gives no flags, and any element
// that isn't true counts as not listed; callers treat a size mismatch as an unusable answer.
Result<std::vector<bool>> gnb_sources_listed(const WebView& pane, const std::vector<std::string>& names)
{
    json::Array list;
    for (const std::string& name : names)
        list.emplace_back(name);
    json::Value answer = TRY(gnb_eval(pane, "sourcesListed(" + json::write_compact(json::Value(list)) + ")"));
    std::vector<bool> flags;
    if (!answer.is_array())
        return flags;
    for (const json::Value& flag : answer.as_array())
        flags.push_back(flag.is_bool() && flag.as_bool());
    return flags;
}

// Steps through the row, its menu, Delete, then the confirmation if one appears, pausing so each
// menu can open. A missing confirmation is not an error.
Result<bool> gnb_delete_source(const WebView& pane, const std::string& name)
{
    TRY(gnb_dismiss_stray_ui(pane));
    json::Value row = TRY(gnb_eval(pane, "sourceRow(" + json_text(name) + ")"));
    if (!is_true(row.find("ok")))
        return false;
    TRY(gnb_click(pane, row));
    pause_for(500ms);
    json::Value item = TRY(gnb_eval(pane, "menuDelete()"));
    if (!gnb_click(pane, item))
        return Error("Couldn't find Delete in the source menu.");
    pause_for(500ms);
    json::Value confirm = TRY(gnb_eval(pane, "confirmDelete()"));
    if (is_true(confirm.find("ok")))
        TRY(gnb_click(pane, confirm));
    // Success is the page no longer listing the name, or an empty answer. After 10 s of still
    // seeing it, the delete is reported as failed.
    auto deadline = clock()->now() + 10s;
    for (;;) {
        pause_for(500ms);
        std::vector<bool> flags = TRY(gnb_sources_listed(pane, { name }));
        if (flags.empty() || !flags.front())
            return true;
        if (clock()->now() >= deadline)
            return Error(name + " was not removed from the notebook.");
    }
}

// There is nothing to check when the record has neither named files nor legacy hashes. An answer
// of the wrong size leaves the record untouched.
Result<void> gnb_reconcile_sources(const WebView& pane, const std::string& id, Manifest& record)
{
    if (record.files.empty() && record.legacy.empty())
        return {};
    TRY(gnb_show_tab(pane, Tab::Sources));
    pause_for(400ms);
    std::vector<std::string> names;
    for (const auto& [name, hash] : record.files)
        names.push_back(name);
    std::vector<bool> flags = TRY(gnb_sources_listed(pane, names));
    if (flags.size() != names.size())
        return {};
    // When the page lists at least one recorded name, the names it lacks are dropped from the
    // record. When it lists none, the record is cleared only if sourcesEmpty() also says the list
    // is empty, so zero matches alone never clears it.
    if (std::any_of(flags.begin(), flags.end(), [](bool f) { return f; })) {
        bool removed = false;
        for (size_t i = 0; i < names.size(); ++i) {
            if (!flags[i]) {
                record.files.erase(names[i]);
                removed = true;
            }
        }
        if (removed)
            write_gnb_record(id, record);
        return {};
    }
    json::Value empty = TRY(gnb_eval(pane, "sourcesEmpty()"));
    if (is_true(&empty)) {
        // An empty page resets files, legacy and files_added alike.
        record = Manifest {};
        write_gnb_record(id, record);
    }
    return {};
}

// Sources to be replaced are deleted first, one at a time, and each name leaves the record even
// when the page didn't list it. Then come batches of up to ten: 23 items start batches at 0, 10
// and 20, the last with 3. Cancel is checked only between batches.
Result<UploadCounts> gnb_upload_sources(platform::AppHandle* app, const WebView& pane, const std::string& id,
    Manifest& record, const std::vector<UploadItem>& plan)
{
    TRY(gnb_show_tab(pane, Tab::Sources));
    UploadCounts counts;
    for (const UploadItem& item : plan) {
        if (!item.replace)
            continue;
        if (TRY(gnb_delete_source(pane, item.name)))
            ++counts.replaced;
        record.files.erase(item.name);
        write_gnb_record(id, record);
    }
    for (size_t start = 0; start < plan.size(); start += kBatch) {
        if (cancel_flag().load())
            break;
        size_t end = std::min(plan.size(), start + kBatch);
        emit_gnb_progress(app, counts.uploaded, plan.size(), "sending " + plan[start].name);
        json::Value count = TRY(gnb_eval(pane, "sourceCount()"));
        // An unreadable count is taken as 0, so the count test then passes once the page holds as
        // many sources as the batch.
        uint64_t before = whole_number(count).value_or(0);
        TRY(gnb_dismiss_stray_ui(pane));
        json::Value add = TRY(eval_add_sources(pane));
        if (auto clicked = gnb_click(pane, add); !clicked)
            return Error("Couldn't open Add sources: " + clicked.error().text());
        pause_for(700ms);
        json::Value upload = TRY(gnb_eval(pane, "catchUpload()"));
        if (auto clicked = gnb_click(pane, upload); !clicked)
            return Error("Couldn't find Upload files: " + clicked.error().text());
        // Waits up to 5 s for the capture to set window.__tnFile, then goes on either way;
        // set_file_input_files then reports whether the files were taken.
        auto deadline = clock()->now() + 5s;
        for (;;) {
            json::Value caught = TRY(chat_model::page_eval(pane, "!!window.__tnFile"));
            if (is_true(&caught) || clock()->now() >= deadline)
                break;
            pause_for(200ms);
        }
        std::vector<std::string> staged;
        std::vector<std::string> names;
        for (size_t i = start; i < end; ++i) {
            staged.push_back(TRY(gnb_staging_dir(plan[i].file, plan[i].name)).string());
            names.push_back(plan[i].name);
        }
        // The page may have moved since the command began: files go to the web app alone.
        TRY(gnb_pane_on_site());
        if (!TRY(chat_model::set_file_input_files(pane, staged, "window.__tnFile")))
            return Error("Gemini Notebook did not take the files.");
        BatchWait wait = TRY(wait_for_batch(pane, names, before));
        for (size_t i = start; i < end; ++i) {
            size_t at = i - start;
            // A file counts as missing only when the wait timed out and its own flag isn't true.
            // Missing files are recorded with an empty hash so their content won't match next
            // time. In a batch that ended in time, every file keeps its hash.
            bool missing = wait.timed_out && !(at < wait.listed.size() && wait.listed[at]);
            record.files[plan[i].name] = missing ? std::string() : plan[i].hash;
            counts.unlisted += missing;
        }
        write_gnb_record(id, record);
        // Every file set on the input is counted, missing ones included.
        counts.uploaded += end - start;
    }
    return counts;
}

std::string unlisted_notice(uint64_t count)
{
    return "Gemini Notebook hadn't listed " + std::to_string(count)
        + " of the files after 45 s; they are sent again next time.";
}

} // namespace tn::gnotebook
