#pragma once

// One command request as a transport hands it over: the name, the body, who
// sent it and the one way back.

#include "records/json/value.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tn::commands {

using Bytes = std::vector<uint8_t>;
using Body = std::variant<json::Value, Bytes>;

// Only the main webview, showing the application's own pages, may call
// commands; child webviews show outside sites.
struct Sender {
    enum class Kind { AppPage, OtherPage };
    Kind kind = Kind::OtherPage;
    std::string description; // for the refusal text, e.g. the page's address

    static Sender app_page() { return { Kind::AppPage, "the application page" }; }
    bool may_call_commands() const { return kind == Kind::AppPage; }
};

// What a command body answers: a value, or an answer its record writer has
// already written as compact JSON (records whose keys keep their declared
// order rather than the byte order of a parsed value).
class Reply {
public:
    Reply(json::Value value)
        : m_value(std::move(value))
    {
    }
    static Reply json_text(std::string compact_json)
    {
        Reply reply { json::Value() };
        reply.m_text = std::move(compact_json);
        return reply;
    }

    // A synchronous body that handed its responder to a job on the pool
    // (so the main loop is not held while it waits); the job answers.
    static Reply deferred()
    {
        Reply reply { json::Value() };
        reply.m_deferred = true;
        return reply;
    }

    const std::optional<std::string>& text() const { return m_text; }
    const json::Value& value() const { return m_value; }
    bool is_deferred() const { return m_deferred; }

private:
    json::Value m_value;
    std::optional<std::string> m_text;
    bool m_deferred = false;
};

// A finished command: compact JSON of the value, or the error text.
struct Answer {
    bool ok = true;
    std::string json; // the value's compact JSON, or the error as a JSON string

    static Answer value(const json::Value& value);
    static Answer reply(const Reply& reply);
    static Answer error(std::string_view text);
};

// Sends exactly one answer; later attempts are dropped, so a body that fails
// after answering cannot answer twice.
class Responder {
public:
    explicit Responder(std::function<void(const Answer&)> send)
        : m_send(std::move(send))
    {
    }

    void respond(const Answer& answer)
    {
        if (!m_answered.exchange(true))
            m_send(answer);
    }
    bool answered() const { return m_answered.load(); }

private:
    std::function<void(const Answer&)> m_send;
    std::atomic<bool> m_answered { false };
};

// Request headers a transport carried beside the body (names lower-case);
// `media_put` reads its extension from "x-ext".
using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string name;
    Body body;
    Sender sender;
    std::shared_ptr<Responder> responder;
    Headers headers = {};

    // The first header of that name (letter case ignored), or nothing.
    std::optional<std::string> header(std::string_view wanted) const
    {
        for (const auto& [key, value] : headers) {
            bool same = key.size() == wanted.size();
            for (size_t i = 0; same && i < key.size(); ++i)
                same = std::tolower(static_cast<unsigned char>(key[i]))
                    == std::tolower(static_cast<unsigned char>(wanted[i]));
            if (same)
                return value;
        }
        return std::nullopt;
    }
};

} // namespace tn::commands
