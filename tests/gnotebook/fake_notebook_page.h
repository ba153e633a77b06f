#pragma once

// A notebook page answering the library calls the backend sends, as data:
// its sources, what it lists, its file input. Each library call is answered
// from the call text after the library; the files given to the caught input
// become sources (all of them, or only as many as `lists_per_batch`).

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "support/fake_child_webviews.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tn::testing {

class FakeNotebookPage {
public:
    std::string id = "nb1";
    std::vector<std::string> sources; // listed titles
    bool creates_file_input = true;
    bool deletes = true;
    size_t lists_per_batch = 1000;
    std::vector<std::vector<std::string>> batches; // file names given per batch
    std::vector<std::string> calls; // library calls in order
    // Thread of each library call, kept parallel to calls, so tests can check which thread drove
    // the page.
    std::vector<std::thread::id> callers;
    std::mutex mutex;

    FakeChildWebViews::Page handler()
    {
        // The lambda captures this, so the page must outlive every use of the handler.
        return [this](const FakeChildWebViews::Call& call) -> std::optional<Result<json::Value>> {
            std::scoped_lock lock(mutex);
            return answer(call);
        };
    }

private:
    // Set by catchUpload(); until then the file input reads as absent.
    bool m_caught = false;
    // Name chosen by the last sourceRow call; confirmDelete removes that name.
    std::string m_menu_for;

    // Wraps a value as result.value, the shape the reply to a Runtime.evaluate call takes.
    static json::Value value(json::Value v)
    {
        json::Object result;
        result.set("value", std::move(v));
        json::Object outer;
        outer.set("result", json::Value(std::move(result)));
        return json::Value(std::move(outer));
    }
    static json::Value parse(const std::string& text) { return json::parse(text).value(); }
    static json::Value point() { return parse(R"({"ok":true,"x":10,"y":20})"); }

    bool listed(const std::string& name) const
    {
        return std::find(sources.begin(), sources.end(), name) != sources.end();
    }

    std::optional<Result<json::Value>> answer(const FakeChildWebViews::Call& call)
    {
        if (call.method != "Runtime.evaluate") {
            // Uploads are logged by file name only. At most lists_per_batch of them become listed
            // sources, so a value of 1 models a page that lists one file of a three-file batch.
            if (call.method == "DOM.setFileInputFiles") {
                std::vector<std::string> names;
                for (const json::Value& file : call.params.find("files")->as_array())
                    names.push_back(std::filesystem::path(file.as_string()).filename().string());
                batches.push_back(names);
                for (size_t i = 0; i < names.size() && i < lists_per_batch; ++i)
                    sources.push_back(names[i]);
            }
            // Every other non-evaluate method succeeds with an empty object.
            return Result<json::Value>(parse("{}"));
        }
        std::string expression = call.params.find("expression")->as_string();
        // The input exists only once an upload was caught and creates_file_input is still set.
        if (expression == "!!window.__tnFile")
            return Result<json::Value>(value(json::Value(m_caught && creates_file_input)));
        if (expression == "window.__tnFile") {
            if (m_caught && creates_file_input)
                return Result<json::Value>(parse(R"({"result":{"type":"object","objectId":"input-1"}})"));
            return Result<json::Value>(parse(R"({"result":{"type":"object","subtype":"null","value":null}})"));
        }
        // The library call is the text after the last newline-parenthesis-dot, so a wrapped
        // expression ending in \n).state() logs state().
        size_t at = expression.rfind("\n).");
        std::string fn = expression.substr(at + 3);
        calls.push_back(fn);
        callers.push_back(std::this_thread::get_id());
        // Drops the prefix and the closing parenthesis, then parses what is left, so
        // sourcesListed(["a"]) gives the array ["a"].
        auto args_of
            = [&](const std::string& prefix) { return parse(fn.substr(prefix.size(), fn.size() - prefix.size() - 1)); };
        if (fn == "state()")
            return Result<json::Value>(value(parse(R"({"url":"https://notebooklm.google.com/notebook/)" + id
                + R"(","id":")" + id + R"(","title":"T","signedOut":false,"tab":"sources","broken":false})")));
        if (fn.rfind("tab(", 0) == 0)
            return Result<json::Value>(value(parse(R"({"ok":true,"x":null})")));
        if (fn == "strayUi()")
            return Result<json::Value>(value(parse(R"({"ok":false})")));
        if (fn == "sourceCount()")
            return Result<json::Value>(value(json::Value(uint64_t(sources.size()))));
        if (fn == "sourcesEmpty()")
            return Result<json::Value>(value(json::Value(sources.empty())));
        if (fn.rfind("sourcesListed(", 0) == 0) {
            json::Array flags;
            json::Value names = args_of("sourcesListed(");
            for (const json::Value& name : names.as_array())
                flags.emplace_back(listed(name.as_string()));
            return Result<json::Value>(value(json::Value(std::move(flags))));
        }
        if (fn.rfind("sourceRow(", 0) == 0) {
            std::string name = args_of("sourceRow(").as_string();
            if (!listed(name))
                return Result<json::Value>(value(parse(R"({"ok":false,"why":"source not listed"})")));
            m_menu_for = name;
            return Result<json::Value>(value(point()));
        }
        if (fn == "menuDelete()")
            return Result<json::Value>(value(point()));
        if (fn == "confirmDelete()") {
            // With deletes cleared, the page confirms but keeps the source listed.
            if (deletes)
                sources.erase(std::remove(sources.begin(), sources.end(), m_menu_for), sources.end());
            return Result<json::Value>(value(point()));
        }
        if (fn == "addSources()")
            return Result<json::Value>(value(point()));
        if (fn == "catchUpload()") {
            m_caught = true;
            return Result<json::Value>(value(point()));
        }
        // Calls not scripted here answer null.
        return Result<json::Value>(value(json::Value()));
    }
};

} // namespace tn::testing
