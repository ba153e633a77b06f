/*
 * Talks to a feedback server over HTTP with libcurl and builds a diagnostics text a user can
 * attach. Every server call first resolves the mailbox id through mailbox_id, which reads
 * mailbox.json under the state root or creates and stores a fresh UUID. It then builds either a
 * query address (list) or a compact JSON body (send, reply, seen) and hands it to http_exchange. A
 * successful answer body is parsed as JSON, except for seen, which ignores it. The diagnostics
 * side loads the settings, drops object members whose keys look private, and appends the tail of a
 * log file from the cache folder.
 */
#include "src/feedback/feedback.h"

#include "records/app/settings.h"
#include "records/app/state_files.h"
#include "records/json/reader.h"
#include "records/json/writer.h"
#include "src/naming/text_case.h"
#include "src/state/folders.h"
#include "src/state/state_files.h"

#include <array>
#include <curl/curl.h>
#include <memory>
#include <vector>

namespace tn::feedback {

namespace {

// libcurl write callback: appends each chunk to the std::string given through CURLOPT_WRITEDATA
// and returns the full byte count, since any smaller return makes libcurl abort the transfer with
// a write error.
size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Deleters so the easy handle and header list are released on every return path of http_exchange,
// the early error returns included.
struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeadersFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One exchange; the answer body on a status below 400.
Result<std::string> http_exchange(const std::string& address, const std::optional<std::string>& post_body)
{
    // Runs curl_global_init once, at the first exchange; C++ initialises a function-local static a
    // single time even with concurrent callers.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl)
        return Error(address + ": the HTTP client could not start");
    std::string body;
    // Kept in a unique_ptr alive until the function returns, because libcurl holds only the
    // pointer given to CURLOPT_HTTPHEADER and reads the list during curl_easy_perform.
    std::unique_ptr<curl_slist, HeadersFree> headers;
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    // Both the first request and every redirect target are limited to http and https, and at most
    // five redirects are followed.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 30000L);
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters when exchanges run
    // off the main thread.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    // A body turns the request into a POST with a JSON content type; the explicit size makes
    // libcurl send exactly the string's bytes instead of measuring with strlen.
    if (post_body) {
        headers.reset(curl_slist_append(nullptr, "Content-Type: application/json"));
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, post_body->c_str());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(post_body->size()));
    }
    // Transport failures such as DNS, connect, timeout or too many redirects return libcurl's
    // message prefixed by the address; HTTP error statuses are checked separately below because
    // perform succeeds on them.
    CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK)
        return Error(address + ": " + curl_easy_strerror(result));
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // Statuses 400 to 599 become an error naming the final URL after redirects, e.g. "<final>:
    // status code 404 (redirected from <address>)"; every other status passes the collected body
    // through.
    if (status >= 400 && status <= 599) {
        char* effective = nullptr;
        curl_easy_getinfo(curl.get(), CURLINFO_EFFECTIVE_URL, &effective);
        std::string last = effective ? effective : address;
        std::string text = last + ": status code " + std::to_string(status);
        if (last != address)
            text += " (redirected from " + address + ")";
        return Error(text);
    }
    return body;
}

// A parse failure becomes an Error carrying the reader's text; release_value moves the parsed
// value out of the result.
Result<json::Value> parse_answer(const std::string& body)
{
    auto value = json::parse(body);
    if (!value)
        return Error("Failed to read JSON: " + value.error().text());
    return value.release_value();
}

std::string post_body(
    std::string_view mailbox, std::optional<std::string_view> body, std::optional<std::string_view> thread_id)
{
    // A value object keeps its keys in byte order: body, mailbox, thread_id.
    json::Object object;
    // Absent optionals leave their key out entirely rather than writing null, so a seen request
    // carries only mailbox and thread_id.
    if (body)
        object.set("body", json::Value(*body));
    object.set("mailbox", json::Value(mailbox));
    if (thread_id)
        object.set("thread_id", json::Value(*thread_id));
    return json::write_compact(json::Value(std::move(object)));
}

// Splits on \n, strips one trailing \r per line and keeps the last count lines joined by \n. A
// trailing newline ends the loop without an empty final line: "a\nb\n" with count 1 gives "b".
// Empty text gives an empty string.
std::string last_lines(const std::string& text, size_t count)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Index of the earliest kept line: with 250 lines and count 100 it is 150; with no more lines
    // than count, every line is kept.
    size_t first = lines.size() > count ? lines.size() - count : 0;
    std::string joined;
    for (size_t i = first; i < lines.size(); ++i)
        joined += (i > first ? "\n" : "") + lines[i];
    return joined;
}

// The processor architecture the program was built for.
constexpr std::string_view kArchitecture =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#elif defined(__i386__)
    "x86";
#else
    "unknown";
#endif

} // namespace

// Works byte by byte: each UTF-8 byte outside A-Z, a-z, 0-9 and -._~ becomes % and two upper-case
// hex digits, high nibble first, so "a b" gives "a%20b" (a space is never "+" here).
std::string percent_encode(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A readable file with a non-empty id wins; otherwise a new UUID is written after creating the
// folders, both results ignored, so a failed write means the next call generates a different id.
std::string mailbox_id(const state::AppState& paths)
{
    const auto file = paths.root / "mailbox.json";
    if (auto bytes = state::read_state_bytes(file)) {
        if (auto mailbox = app::read_mailbox_file(*bytes); mailbox && !mailbox->id.empty())
            return mailbox->id;
    }
    std::string id = naming::new_uuid_text();
    (void)state::ensure_app_dirs(paths);
    (void)state::write_state_file(file, app::write_mailbox_file_compact(app::MailboxFile { id }));
    return id;
}

Result<json::Value> feedback_list(const state::AppState& paths, const std::string& origin)
{
    // List is a GET with no body, so the mailbox id travels percent-encoded in the query string.
    std::string address = origin + "/v1/feedback?mailbox=" + percent_encode(mailbox_id(paths));
    // TRY returns the exchange's error unchanged; only a successful body reaches the JSON parser.
    return parse_answer(TRY(http_exchange(address, std::nullopt)));
}

Result<json::Value> feedback_send(const state::AppState& paths, const std::string& origin, std::string_view body)
{
    std::string request = post_body(mailbox_id(paths), body, std::nullopt);
    return parse_answer(TRY(http_exchange(origin + "/v1/feedback", request)));
}

Result<json::Value> feedback_reply(
    const state::AppState& paths, const std::string& origin, std::string_view thread_id, std::string_view body)
{
    std::string request = post_body(mailbox_id(paths), body, thread_id);
    return parse_answer(TRY(http_exchange(origin + "/v1/feedback/reply", request)));
}

Result<void> feedback_seen(const state::AppState& paths, const std::string& origin, std::string_view thread_id)
{
    std::string request = post_body(mailbox_id(paths), std::nullopt, thread_id);
    // Only success matters for seen: the answer body is dropped unparsed, so a non-JSON answer is
    // not an error here.
    TRY(http_exchange(origin + "/v1/feedback/seen", request));
    return {};
}

// Lower-cases the key and rejects it when any listed word occurs anywhere in it, so matching is by
// substring: "last_folder" and "monkey" are both withheld, for "folder" and "key".
bool is_shareable_key(std::string_view key)
{
    static constexpr std::array words { "dir", "path", "root", "folder", "email", "mail", "token", "password", "secret",
        "key", "url", "user" };
    std::string lower = naming::unicode_lower(key);
    for (std::string_view word : words)
        if (lower.find(word) != std::string::npos)
            return false;
    return true;
}

// Recurses through arrays and objects: arrays keep every element, objects drop each member whose
// key fails is_shareable_key together with everything beneath it, and scalars are copied as they
// are.
json::Value redact_json_value(const json::Value& value)
{
    if (value.is_array()) {
        json::Array out;
        for (const json::Value& element : value.as_array())
            out.push_back(redact_json_value(element));
        return json::Value(std::move(out));
    }
    if (value.is_object()) {
        json::Object out;
        for (const auto& [key, member] : value.as_object())
            if (is_shareable_key(key))
                out.set(key, redact_json_value(member));
        return json::Value(std::move(out));
    }
    return value;
}

std::string diagnostics_text(
    const state::AppState& paths, std::string_view app_version, std::string_view engine_version)
{
    std::string settings = json::write_pretty(redact_json_value(app::settings_to_value(state::load_settings(paths))));
    // A missing or unreadable log reads as empty text, which is then shown as "(none)".
    std::string log = last_lines(state::read_state_bytes(state::cache_dir("gnb") / "log.txt").value_or(""), 100);
    if (log.empty())
        log = "(none)";
    return "Tessarine " + std::string(app_version) + "\nLinux (" + std::string(kArchitecture) + "), WebKitGTK "
        + std::string(engine_version) + "\n\nSettings (folders and accounts left out):\n" + settings
        + "\n\nStudy log, last lines:\n" + log;
}

} // namespace tn::feedback
