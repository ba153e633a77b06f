#pragma once

// A notebook page whose library calls a test answers one by one: each call
// after the library ("reply()", "type(\"x\")") goes to `answer`, and every
// click is written down as "click <x>,<y>" among the calls, in order.

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "support/fake_child_webviews.h"

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tn::testing {

class ScriptedPage {
public:
    std::function<json::Value(const std::string& call)> answer;
    // What a click does to the page's world (a Copy putting text on the clipboard).
    std::function<void()> clicked;

    FakeChildWebViews::Page handler()
    {
        return [this](const FakeChildWebViews::Call& call) -> std::optional<Result<json::Value>> {
            std::scoped_lock lock(m_mutex);
            if (call.method == "Input.dispatchMouseEvent") {
                if (call.params.find("type")->as_string() == "mousePressed") {
                    m_calls.push_back("click " + number(*call.params.find("x")) + "," + number(*call.params.find("y")));
                    if (clicked)
                        clicked();
                }
                return Result<json::Value>(json::parse("{}").value());
            }
            if (call.method != "Runtime.evaluate")
                return Result<json::Value>(json::parse("{}").value());
            std::string expression = call.params.find("expression")->as_string();
            std::string fn = expression.substr(expression.rfind("\n).") + 3);
            m_calls.push_back(fn);
            return Result<json::Value>(evaluated(answer ? answer(fn) : json::Value()));
        };
    }

    std::vector<std::string> calls()
    {
        std::scoped_lock lock(m_mutex);
        return m_calls;
    }
    size_t count(const std::string& call)
    {
        size_t n = 0;
        for (const std::string& c : calls())
            n += c == call;
        return n;
    }
    size_t clicks()
    {
        size_t n = 0;
        for (const std::string& c : calls())
            n += c.rfind("click ", 0) == 0;
        return n;
    }

private:
    static std::string number(const json::Value& value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value.as_number());
        return text;
    }

    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

inline json::Value parsed(const std::string& text)
{
    return json::parse(text).value();
}

} // namespace tn::testing
