/*
 * Stands in for both the child-view seam and the DevTools seam at once, keeping every view in a
 * map keyed by label under one mutex. Most view calls go through with(), which writes "<what>
 * <label>" to the call log and then changes the stored view, or fails with the platform's
 * no-such-view text. Queries such as exists, geometry and committed_address read the map without
 * logging anything. DevTools calls go to a separate log and are answered, outside the lock, by the
 * page function a test sets with set_page.
 */
#pragma once

// A recording stand-in for the child views and the DevTools adapter: views
// are entries in a table with their logical rectangle, every call is
// written down, and DevTools methods are answered by a function the test
// gives (or dropped unanswered when it gives nothing).

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "src/platform/child_webviews.h"
#include "src/platform/devtools.h"
#include "src/platform/installed.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tn::testing {

class FakeChildWebViews final : public platform::ChildWebViews, public platform::DevTools {
public:
    // One child view as the fake remembers it: rect is kept in logical units whatever units the
    // caller used, and creation is the process-wide number given at create.
    struct View {
        platform::ChildViewSpec spec;
        platform::ViewRect rect; // logical
        bool visible = true;
        std::string address;
        uint64_t creation = 0;
    };

    // One DevTools call as received, with params parsed from the JSON text the caller passed.
    struct Call {
        std::string label;
        std::string method;
        json::Value params;
    };

    // Answers a DevTools method; nothing drops the call unanswered.
    using Page = std::function<std::optional<Result<json::Value>>(const Call&)>;

    Result<void> create(const platform::ChildViewSpec& spec) override
    {
        std::scoped_lock lock(m_mutex);
        // The attempt is recorded before any check, so refused creates still appear in calls().
        record("create " + spec.label);
        // Checks run in this order: missing main window, duplicate label, then the test's forced
        // refusal, so a duplicate label wins over refuse_create.
        if (!main_window)
            return Error("main window is missing");
        if (views.count(spec.label))
            return Error("a webview with the label " + spec.label + " already exists");
        if (refuse_create)
            return Error(*refuse_create);
        // The spec's own rect and address become the view's starting state; ++creations() gives 1
        // to the first view made in the process, so a label closed and created again gets a larger
        // number.
        views[spec.label] = View { spec, spec.rect, true, spec.address, ++creations() };
        return {};
    }
    bool exists(std::string_view label) override
    {
        std::scoped_lock lock(m_mutex);
        return views.count(std::string(label)) > 0;
    }
    Result<void> place(std::string_view label, const platform::ViewRect& rect, platform::Units units) override
    {
        return with(label, "place", [&](View& view) {
            // Physical values are divided by the scale to store logical ones: with scale_factor 2,
            // a physical rect at x 200 and width 800 is kept as x 100 and width 400.
            double s = units == platform::Units::Physical ? scale_factor : 1.0;
            view.rect = { rect.x / s, rect.y / s, rect.w / s, rect.h / s };
        });
    }
    Result<void> move(std::string_view label, double x, double y, platform::Units units) override
    {
        return with(label, "move", [&](View& view) {
            double s = units == platform::Units::Physical ? scale_factor : 1.0;
            // Only the origin changes; the size stays as last placed.
            view.rect.x = x / s;
            view.rect.y = y / s;
        });
    }
    Result<void> show(std::string_view label) override
    {
        return with(label, "show", [](View& view) { view.visible = true; });
    }
    Result<void> hide(std::string_view label) override
    {
        return with(label, "hide", [](View& view) { view.visible = false; });
    }
    Result<void> focus(std::string_view label) override
    {
        // Focus has no state in the fake; only the log entry shows it happened.
        return with(label, "focus", [](View&) {});
    }
    Result<void> load(std::string_view label, const std::string& address) override
    {
        // The address is part of the log entry, as "load <address> <label>".
        return with(label, "load " + address, [&](View& view) { view.address = address; });
    }
    Result<void> reload(std::string_view label) override
    {
        return with(label, "reload", [](View&) {});
    }
    Result<void> evaluate(std::string_view label, const std::string& script) override
    {
        // The script text is part of the log entry, so tests can match the exact code evaluated.
        return with(label, "evaluate " + script, [](View&) {});
    }
    Result<bool> evaluate_if(
        std::string_view label, const std::string& script, std::function<bool(const std::string&)> allowed) override
    {
        // Does not use with(), because the view's address must be checked against allowed while
        // the lock is held, and a refusal is logged differently.
        std::scoped_lock lock(m_mutex);
        auto it = views.find(std::string(label));
        if (it == views.end()) {
            record("evaluate " + script + " " + std::string(label));
            return Error(platform::no_such_view_text(label));
        }
        // A rejected address yields false with a "refused <label>" entry rather than an error;
        // only a missing view is an error.
        if (!allowed(it->second.address)) {
            record("refused " + std::string(label));
            return false;
        }
        record("evaluate " + script + " " + std::string(label));
        return true;
    }
    // Lets the view's page be at `address` without a recorded call.
    void set_address(const std::string& label, const std::string& address)
    {
        std::scoped_lock lock(m_mutex);
        // at() throws std::out_of_range for a label that was never created.
        views.at(label).address = address;
    }
    std::optional<std::string> committed_address(std::string_view label) override
    {
        std::scoped_lock lock(m_mutex);
        auto it = views.find(std::string(label));
        return it == views.end() ? std::nullopt : std::optional<std::string>(it->second.address);
    }
    std::optional<platform::ViewGeometry> geometry(std::string_view label) override
    {
        std::scoped_lock lock(m_mutex);
        auto it = views.find(std::string(label));
        if (it == views.end())
            return std::nullopt;
        const platform::ViewRect& r = it->second.rect;
        // Converts the stored logical rect back to physical pixels, truncating toward zero:
        // logical x 100.6 at scale 2 becomes 201.
        return platform::ViewGeometry { static_cast<int32_t>(r.x * scale_factor),
            static_cast<int32_t>(r.y * scale_factor), static_cast<uint32_t>(r.w * scale_factor),
            static_cast<uint32_t>(r.h * scale_factor) };
    }
    // Answers the one shared scale for any label, even one with no view.
    std::optional<double> scale(std::string_view) override { return scale_factor; }
    Result<void> set_download_handler(std::string_view label,
        std::function<platform::DownloadChoice(const platform::DownloadOffer&)> handler) override
    {
        // The handler replaces the one in the stored spec, which is where offer_download looks for
        // it.
        return with(label, "download handler", [&](View& view) { view.spec.on_download = std::move(handler); });
    }
    std::optional<uint64_t> creation(std::string_view label) override
    {
        std::scoped_lock lock(m_mutex);
        auto it = views.find(std::string(label));
        return it == views.end() ? std::nullopt : std::optional<uint64_t>(it->second.creation);
    }
    // A page of the view starts a download: its handler's decision, or
    // Leave when it has none.
    platform::DownloadChoice offer_download(const std::string& label, const platform::DownloadOffer& offer)
    {
        // The handler is copied out under the lock and called after it is released, so a handler
        // that calls back into the fake does not deadlock on the non-recursive mutex.
        std::function<platform::DownloadChoice(const platform::DownloadOffer&)> handler;
        {
            std::scoped_lock lock(m_mutex);
            handler = views.at(label).spec.on_download;
        }
        return handler ? handler(offer) : platform::DownloadChoice {};
    }
    Result<void> close(std::string_view label) override
    {
        std::scoped_lock lock(m_mutex);
        // Logged before the erase, so closing an unknown label is recorded and then fails.
        record("close " + std::string(label));
        if (!views.erase(std::string(label)))
            return Error(platform::no_such_view_text(label));
        return {};
    }

    void call(std::string_view label, std::string method, std::string params_json, Done done) override
    {
        // The call is logged even when no page is set, so tests can check what was sent to a page
        // that never answers.
        Call call { std::string(label), method, json::parse(params_json).value() };
        Page answer;
        {
            std::scoped_lock lock(m_mutex);
            devtools_calls.push_back(call);
            answer = page;
        }
        if (!answer)
            return;
        // done runs synchronously on the caller's thread, outside the lock, and only when the page
        // returns a value; a nullopt leaves it uncalled.
        if (auto result = answer(call))
            done(std::move(*result));
    }

    // The recorded calls, "<what> <label>" in order.
    std::vector<std::string> calls() const
    {
        std::scoped_lock lock(m_mutex);
        return m_calls;
    }
    std::vector<Call> devtools() const
    {
        std::scoped_lock lock(m_mutex);
        return devtools_calls;
    }
    // The expressions evaluated with "Runtime.evaluate", in order.
    std::vector<std::string> expressions() const
    {
        std::vector<std::string> out;
        // Goes through devtools(), so it filters a copy taken under the lock.
        for (const Call& call : devtools())
            if (call.method == "Runtime.evaluate")
                out.push_back(call.params.find("expression")->as_string());
        return out;
    }
    // Starts the record afresh.
    void forget_calls()
    {
        std::scoped_lock lock(m_mutex);
        // Clears both logs but keeps the views, the page and the settings.
        m_calls.clear();
        devtools_calls.clear();
    }
    void set_page(Page answer)
    {
        std::scoped_lock lock(m_mutex);
        page = std::move(answer);
    }
    View view(const std::string& label) const
    {
        std::scoped_lock lock(m_mutex);
        return views.at(label);
    }

    // Set by tests before use.
    bool main_window = true;
    // Physical pixels per logical unit, used by place and move (dividing) and by geometry
    // (multiplying).
    double scale_factor = 1.0;
    // When set, each create that passes the main-window and label checks fails with this text.
    std::optional<std::string> refuse_create;

private:
    template<typename F>
    Result<void> with(std::string_view label, const std::string& what, F change)
    {
        // The change runs while the lock is held, so it must not call back into the fake.
        std::scoped_lock lock(m_mutex);
        record(what + " " + std::string(label));
        auto it = views.find(std::string(label));
        if (it == views.end())
            return Error(platform::no_such_view_text(label));
        change(it->second);
        return {};
    }
    void record(std::string text) { m_calls.push_back(std::move(text)); }

    mutable std::mutex m_mutex;
    // Ordered by label; views are added only by create and removed only by close.
    std::map<std::string, View> views;
    std::vector<std::string> m_calls;
    std::vector<Call> devtools_calls;
    Page page;
    // Numbers views across every fake of the process, as one desktop would.
    static uint64_t& creations()
    {
        // A function-local static shared by all instances in the process, starting at zero.
        static uint64_t count = 0;
        return count;
    }
};

// Installs a fresh fake as both seams for the life of the object.
struct InstalledFakeViews {
    std::shared_ptr<FakeChildWebViews> views = std::make_shared<FakeChildWebViews>();
    // Declared after views, so the fake exists before the installs that share it; members are
    // built in declaration order and torn down in reverse.
    platform::ScopedInstall<platform::ChildWebViews> child { views };
    platform::ScopedInstall<platform::DevTools> devtools { views };
};

// A view with a label and a first page, placed at the origin.
inline platform::ChildViewSpec view_spec(std::string label, std::string address = "")
{
    platform::ChildViewSpec spec;
    spec.label = std::move(label);
    spec.address = std::move(address);
    return spec;
}

// A Runtime.evaluate answer carrying a value.
inline json::Value evaluated(json::Value value)
{
    // Shapes the answer as {"result":{"type":"object","value":...}}, which a page function can
    // return for a Runtime.evaluate call.
    json::Object result;
    result.set("type", json::Value("object"));
    result.set("value", std::move(value));
    json::Object answer;
    answer.set("result", json::Value(std::move(result)));
    return json::Value(std::move(answer));
}

} // namespace tn::testing
