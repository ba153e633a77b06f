/*
 * Runs one export job from start to end: it takes a browser from obtain_print_browser, opens a tab
 * through Target.createTarget and a flattened Target.attachToTarget session, navigates it to the
 * print page, then polls the page's ready mark. Once the page is ready it reads the lecture-page
 * positions when stamping was asked for, produces the PDF or PNG, closes the tab and writes the
 * file. Each step records its time in request.stages through one StageClock, so the order of the
 * laps matters. A cancel of request.job is checked between the steps.
 */
#include "src/render_export/print_job.h"

#include "records/json/reader.h"
#include "records/text/base64.h"
#include "src/atomic/atomic_write.h"
#include "src/pdfstamp/stamp.h"
#include "src/render_export/export_jobs.h"
#include "src/render_export/road_timings.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace fs = std::filesystem;

namespace tn::render_export {

namespace {

constexpr const char* kCancelled = "export cancelled";

// Job 0 stands for "no job" and never counts as cancelled.
bool cancelled(uint64_t job)
{
    return job != 0 && export_jobs().cancelled_job.load() == job;
}

json::Value object(std::vector<json::Object::Member> members)
{
    return json::Value(json::Object::from_members(std::move(members)));
}

// "/result/value" of a Runtime.evaluate answer.
const json::Value* evaluated_value(const json::Value& answer)
{
    const json::Value* result = answer.is_object() ? answer.find("result") : nullptr;
    return result && result->is_object() ? result->find("value") : nullptr;
}

// One tab of the browser, reached through its flat session on the browser's pipe.
struct Tab {
    // A reference to the browser's pipe, so a Tab must not outlive the PrintBrowser whose pipe it
    // uses.
    DevToolsPipe& pipe;
    uint64_t job;
    std::string session;

    // Calls on the tab use fixed ids chosen by the caller (1 to 9, then the polls from 11), while
    // calls to the browser itself use pipe.next_id() and no session.
    Result<json::Value> call(uint64_t id, std::string_view method, const json::Value& params)
    {
        return pipe.call(job, id, method, params, session);
    }
};

// returnByValue puts the result into /result/value as JSON, and await_promise makes the answer
// wait until a returned promise settles, as kReadyMark needs.
Result<json::Value> evaluate(Tab& tab, uint64_t id, const char* expression, bool await_promise = false)
{
    return tab.call(id, "Runtime.evaluate",
        object({ { "expression", json::Value(expression) }, { "returnByValue", json::Value(true) },
            { "awaitPromise", json::Value(await_promise) } }));
}

// The page's ready mark, or "" after a second without it. The page answers as
// soon as it sets the mark, so the road waits no longer than the page does;
// the second bounds each call, so that the road's own limit and a cancel are
// looked at in between. The blank page before the print page has committed
// answers "blank" at once: its context ends with the navigation, which would
// fail a call still waiting in it.
constexpr const char* kReadyMark = R"((() => new Promise((resolve) => {
  if (location.href === "about:blank") return resolve("blank");
  const root = document.documentElement;
  const mark = () => root.dataset.ready || "";
  if (mark()) return resolve(mark());
  const observer = new MutationObserver(() => {
    if (mark()) { observer.disconnect(); resolve(mark()); }
  });
  observer.observe(root, { attributes: true, attributeFilter: ["data-ready"] });
  setTimeout(() => { observer.disconnect(); resolve(mark()); }, 1000);
}))())";

// Fails with the caller's `missing` text when the member is absent or is not a string.
Result<std::string> text_member(const json::Value& answer, const char* name, const char* missing)
{
    const json::Value* value = answer.is_object() ? answer.find(name) : nullptr;
    if (!value || !value->is_string())
        return Error(missing);
    return value->as_string();
}

// A missing or non-string "data" and a failed base64 decode each give their own caller-supplied
// error.
Result<std::string> decoded_data(const json::Value& answer, const char* missing, const char* not_base64)
{
    const json::Value* data = answer.is_object() ? answer.find("data") : nullptr;
    if (!data || !data->is_string())
        return Error(missing);
    auto bytes = text::base64_decode(data->as_string());
    if (!bytes)
        return Error(not_base64);
    return bytes.release_value();
}

// The page and its pictures as the job asked: a PDF or a PNG.
Result<std::string> produce(
    PrintJobRequest& request, Tab& tab, const std::vector<app::Stamp>& stamps, StageClock& clock)
{
    // The viewport defaults to 800 by 600. The metrics are rounded up so the clip fits inside
    // them: a width of 800.4 gives a viewport of 801 and a clip of 800.4. The picture's scale goes
    // into deviceScaleFactor, and the clip keeps a scale of 1.
    if (const auto* picture = std::get_if<PngOutput>(&request.output)) {
        auto [width, height] = request.viewport.value_or(std::pair { 800.0, 600.0 });
        TRY(tab.call(4, "Emulation.setDeviceMetricsOverride",
            object({ { "width", json::Value(static_cast<uint64_t>(std::ceil(width))) },
                { "height", json::Value(static_cast<uint64_t>(std::ceil(height))) },
                { "deviceScaleFactor", json::Value(picture->scale) }, { "mobile", json::Value(false) } })));
        json::Value clip = object({ { "x", json::Value(0) }, { "y", json::Value(0) }, { "width", json::Value(width) },
            { "height", json::Value(height) }, { "scale", json::Value(1) } });
        json::Value shot = TRY(tab.call(5, "Page.captureScreenshot",
            object({ { "format", json::Value("png") }, { "clip", std::move(clip) },
                { "captureBeyondViewport", json::Value(false) } })));
        // For a PNG the print lap is the last stage this function times; decode and stamp stay
        // unset.
        request.stages.print = clock.lap();
        return decoded_data(shot, "Chrome returned no picture", "picture was not base64");
    }
    // Zero margins and preferCSSPageSize let the page's own CSS size rule the sheet; request.paper
    // gives the width first and the height second.
    auto printed = tab.call(3, "Page.printToPDF",
        object({ { "printBackground", json::Value(true) }, { "preferCSSPageSize", json::Value(true) },
            { "displayHeaderFooter", json::Value(false) }, { "paperWidth", json::Value(request.paper.first) },
            { "paperHeight", json::Value(request.paper.second) }, { "scale", json::Value(1) },
            { "marginTop", json::Value(0) }, { "marginBottom", json::Value(0) }, { "marginLeft", json::Value(0) },
            { "marginRight", json::Value(0) } }));
    request.stages.print = clock.lap();
    // The cancel is checked before the print result, so a print call ended by a cancel reports
    // "export cancelled" and not the pipe's error.
    if (cancelled(request.job))
        return Error(kCancelled);
    if (!printed)
        return printed.release_error();
    std::string pdf = TRY(decoded_data(*printed, "Chrome returned no PDF", "PDF was not base64"));
    request.stages.decode = clock.lap();
    request.stages.printed_bytes = pdf.size();
    // A body of fewer than four bytes, or one not starting with "%PDF", is refused before any
    // stamping.
    if (pdf.size() <= 3 || pdf.compare(0, 4, "%PDF") != 0)
        return Error("Chrome did not return a PDF");
    // The stamp lap is taken only when stamps were applied.
    if (!stamps.empty()) {
        auto stamped = pdfstamp::stamp_lecture_pages(pdf, stamps);
        if (!stamped)
            return Error("lecture pages: " + stamped.error().text());
        pdf = stamped.release_value();
        request.stages.stamp = clock.lap();
    }
    return pdf;
}

// The page's own clock for the benchmarks: when its load event ended, when
// its last fetch ended and now (the ready mark seen), from its navigation start.
void read_page_clock(Tab& tab, RoadStages& stages)
{
    // Used only for benchmarks. Any failure (a failed call, a non-string value, bad JSON or a
    // count other than three) leaves the stages as they were. Math.max with a leading 0 gives 0
    // when there were no fetches.
    auto answer = evaluate(tab, 9,
        "JSON.stringify([(performance.getEntriesByType('navigation')[0] || {}).loadEventEnd || 0,"
        " Math.max(0, ...performance.getEntriesByType('resource').map((e) => e.responseEnd)), performance.now()])");
    const json::Value* value = answer ? evaluated_value(*answer) : nullptr;
    auto times = value && value->is_string() ? json::parse(value->as_string()) : Result<json::Value>(Error(""));
    if (!times || !times->is_array() || times->as_array().size() != 3)
        return;
    const auto& items = times->as_array();
    auto number = [](const json::Value& item) { return item.is_number() ? item.as_number() : 0.0; };
    stages.page_loaded = number(items[0]);
    stages.page_fetched = number(items[1]);
    stages.page_ready = number(items[2]);
}

} // namespace

Result<void> print_job(PrintJobRequest& request)
{
    if (cancelled(request.job))
        return Error(kCancelled);
    StageClock clock;
    // Read before obtaining, so new_browser is false only when the kept browser was handed back.
    int kept = kept_browser_pid();
    PrintBrowser browser = TRY(obtain_print_browser(request.exe, request.job));
    request.stages.new_browser = browser.pid != kept;
    request.stages.launch = clock.lap();
    // A browser from an earlier attempt is stopped, and the new one is stored in the request, so
    // the caller holds it whether this job succeeds or fails.
    if (request.browser)
        shutdown_print_browser(*request.browser);
    request.browser = browser;

    DevToolsPipe& pipe = *browser.pipe;
    json::Value created = TRY(pipe.call(
        request.job, pipe.next_id(), "Target.createTarget", object({ { "url", json::Value("about:blank") } })));
    std::string target_id = TRY(text_member(created, "targetId", "new tab: no target id"));
    json::Value attached = TRY(pipe.call(request.job, pipe.next_id(), "Target.attachToTarget",
        object({ { "targetId", json::Value(target_id) }, { "flatten", json::Value(true) } })));
    Tab tab { pipe, request.job, TRY(text_member(attached, "sessionId", "tab has no DevTools session")) };
    request.stages.tab = clock.lap();
    TRY(tab.call(1, "Page.navigate", object({ { "url", json::Value(request.page_address) } })));
    request.stages.navigate = clock.lap();

    auto started = std::chrono::steady_clock::now();
    // Poll ids start at 11 and rise by one each round, so they never repeat the fixed ids used on
    // this tab. An empty mark polls again at once, because the page itself waited up to a second.
    // "blank" sleeps 20 ms so the navigation can commit. Only "1" ends the loop, and
    // road_timings().page_ready bounds it as a whole.
    for (uint64_t poll = 11;; ++poll) {
        if (std::chrono::steady_clock::now() - started >= road_timings().page_ready)
            return Error("print page was not ready");
        if (cancelled(request.job))
            return Error(kCancelled);
        json::Value answer = TRY(evaluate(tab, poll, kReadyMark, true));
        const json::Value* ready = evaluated_value(answer);
        if (ready && ready->is_string() && ready->as_string() == "1")
            break;
        if (ready && ready->is_string() && ready->as_string() == "blank")
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    request.stages.ready = clock.lap();
    if (road_stages_wanted())
        read_page_clock(tab, request.stages);
    if (cancelled(request.job))
        return Error(kCancelled);

    std::vector<app::Stamp> stamps;
    // A page without window.__tnStamps yields "[]", and so no stamps; a list that does not parse
    // fails the job.
    if (request.stamp && !request.stamp_ids.empty()) {
        json::Value answer = TRY(evaluate(tab, 2, "JSON.stringify(window.__tnStamps || [])"));
        const json::Value* value = evaluated_value(answer);
        std::string text = value && value->is_string() ? value->as_string() : "[]";
        auto read = app::read_stamps(text);
        if (!read)
            return Error("lecture page positions: " + read.error().text());
        stamps = read.release_value();
    }
    // Lapped even when no positions were read, so this stage's time stays in its place for every
    // job.
    request.stages.positions = clock.lap();

    std::string bytes = TRY(produce(request, tab, stamps, clock));
    // The tab goes; the browser stays for the next job. Its answer is not looked at.
    (void)pipe.call(0, pipe.next_id(), "Target.closeTarget", object({ { "targetId", json::Value(target_id) } }), {},
        road_timings().reuse_check);
    request.stages.close = clock.lap();

    // Both output kinds carry a path, and std::visit picks out whichever one the job holds.
    fs::path target = std::visit([](const auto& output) { return output.path; }, request.output);
    // A bare file name has no parent, so nothing is created and the write goes to the current
    // folder.
    if (target.has_parent_path()) {
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        if (error)
            return Error("create " + target.parent_path().string() + ": " + error.message());
    }
    // Written beside the target and renamed in: a failed write leaves the earlier file as it was.
    if (auto written = atomic::write_file_atomic(target, bytes, atomic::Backup::No); !written)
        return Error("write " + target.string() + ": " + written.error().whole().text());
    request.stages.write = clock.lap();
    // The written size is the final one, after stamping, which can differ from printed_bytes.
    request.stages.written_bytes = bytes.size();
    return {};
}

} // namespace tn::render_export
