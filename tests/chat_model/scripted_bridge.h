#pragma once

// A chat page scripted by what is evaluated in it: every Runtime.evaluate
// is known by the step script it is (a name), and the test answers names;
// Input.* and DOM.* calls are recorded with the evaluations, in order, and
// answered {} unless the test says otherwise. Anything unanswered reads as
// a page that answers null.

#include "support/fake_child_webviews.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tn::testing {

class ScriptedBridge {
public:
    using Call = FakeChildWebViews::Call;
    // A page value, an error (the script threw), or nothing (no answer).
    using Answer = std::function<std::optional<Result<json::Value>>(const Call&)>;

    explicit ScriptedBridge(FakeChildWebViews& views)
    {
        views.set_page([this](const Call& call) { return answer(call); });
    }

    // Evaluations of exactly this expression are called `name`.
    void name(const std::string& expression, std::string name)
    {
        std::scoped_lock lock(m_mutex);
        m_names[expression] = std::move(name);
    }
    // Expressions that contain the text are called `name` (when no exact name fits).
    void name_containing(std::string text, std::string name)
    {
        std::scoped_lock lock(m_mutex);
        m_containing.emplace_back(std::move(text), std::move(name));
    }
    void on(const std::string& name, Answer answer)
    {
        std::scoped_lock lock(m_mutex);
        m_answers[name] = std::move(answer);
    }
    void value(const std::string& name, const std::string& json)
    {
        json::Value parsed = json::parse(json).value();
        on(name, [parsed](const Call&) { return Result<json::Value>(parsed); });
    }
    // The raw DevTools answer of a method (not an evaluation).
    void method(const std::string& method, Answer answer)
    {
        std::scoped_lock lock(m_mutex);
        m_methods[method] = std::move(answer);
    }

    // Evaluation names and "<method> <type>" of other calls, in order.
    std::vector<std::string> trail() const
    {
        std::scoped_lock lock(m_mutex);
        return m_trail;
    }
    std::vector<Call> calls(const std::string& method) const
    {
        std::scoped_lock lock(m_mutex);
        std::vector<Call> out;
        for (const Call& call : m_calls)
            if (call.method == method)
                out.push_back(call);
        return out;
    }
    size_t count(const std::string& name) const
    {
        auto all = trail();
        return static_cast<size_t>(std::count(all.begin(), all.end(), name));
    }

private:
    std::string name_of(const std::string& expression) const
    {
        if (auto it = m_names.find(expression); it != m_names.end())
            return it->second;
        for (const auto& [text, name] : m_containing)
            if (expression.find(text) != std::string::npos)
                return name;
        return "?";
    }

    std::optional<Result<json::Value>> answer(const Call& call)
    {
        Answer respond;
        bool evaluation = call.method == "Runtime.evaluate";
        {
            std::scoped_lock lock(m_mutex);
            m_calls.push_back(call);
            if (evaluation) {
                std::string name = name_of(call.params.find("expression")->as_string());
                m_trail.push_back(name);
                if (auto it = m_answers.find(name); it != m_answers.end())
                    respond = it->second;
            } else {
                const json::Value* type = call.params.find("type");
                m_trail.push_back(call.method + (type && type->is_string() ? " " + type->as_string() : ""));
                if (auto it = m_methods.find(call.method); it != m_methods.end())
                    respond = it->second;
            }
        }
        if (!evaluation)
            return respond ? respond(call) : Result<json::Value>(json::Value(json::Object()));
        if (!respond)
            return Result<json::Value>(evaluated(json::Value()));
        auto result = respond(call);
        if (!result)
            return std::nullopt;
        if (!*result)
            return Result<json::Value>(json::parse(R"({"result":{},"exceptionDetails":{}})").value());
        // A finder answered as a remote object is passed on as it is.
        if (call.params.find("returnByValue") == nullptr)
            return *result;
        return Result<json::Value>(evaluated(result->value()));
    }

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_names;
    std::vector<std::pair<std::string, std::string>> m_containing;
    std::map<std::string, Answer> m_answers;
    std::map<std::string, Answer> m_methods;
    std::vector<std::string> m_trail;
    std::vector<Call> m_calls;
};

} // namespace tn::testing
