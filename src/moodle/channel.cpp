/*
 * Carries messages from pages in the Moodle pane to the handlers. queue_page_message appends each
 * text with its sender address to one process-wide queue, starting a single detached worker on
 * first use. worker_loop takes entries in arrival order and runs moodle_handle_message outside the
 * lock. When that returns an acknowledgement number, it writes the number into the pane as
 * window.__tessarineAck. moodle_handle_message checks the JSON and its "tessarine" tag, then picks
 * a handler by "type". Each type is honoured only from its own sender: login- types from the
 * sign-in host, totp-secret from the campus portal, and the rest from https Moodle hosts.
 */
#include "src/moodle/channel.h"

#include "records/json/reader.h"
#include "records/text/white_space.h"
#include "src/moodle/codes.h"
#include "src/moodle/login.h"
#include "src/moodle/messages.h"
#include "src/moodle/pane.h"
#include "src/moodle/session.h"
#include "src/platform/child_webviews.h"
#include "src/totp/totp.h"

#include <condition_variable>
#include <deque>
#include <thread>

namespace tn::moodle {

namespace {

// One queued page message and the pane address it came from.
struct Waiting {
    std::string text;
    std::string sender;
};

// The mutex guards both the deque and worker_started; ready is signalled once per push.
struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Waiting> waiting;
    bool worker_started = false;
};

Queue& queue()
{
    // Allocated with new and never deleted, so the detached worker never waits on a destroyed
    // mutex at exit.
    static Queue* instance = new Queue();
    return *instance;
}

[[noreturn]] void worker_loop()
{
    Queue& q = queue();
    for (;;) {
        Waiting next;
        {
            std::unique_lock lock(q.mutex);
            // The predicate makes the wait return only when an entry is present, which also covers
            // spurious wake-ups.
            q.ready.wait(lock, [&] { return !q.waiting.empty(); });
            // The entry is moved out under the lock. Handling happens after the lock is released,
            // so a slow handler never blocks queue_page_message.
            next = std::move(q.waiting.front());
            q.waiting.pop_front();
        }
        std::optional<uint64_t> ack;
        try {
            ack = moodle_handle_message(next.text, next.sender);
        } catch (const std::exception&) {
            // A message that throws is dropped; the worker carries on.
        }
        if (!ack)
            continue;
        // The pane may have closed since the message came. The acknowledgement is written only
        // while it exists, and a failed evaluate is ignored.
        if (auto views = platform::child_webviews(); views && views->exists(kPaneLabel))
            (void)views->evaluate(kPaneLabel, "window.__tessarineAck=" + std::to_string(*ack) + ";");
    }
}

// Empty string for a missing or non-string field.
std::string text_field(const json::Value& message, const char* key)
{
    const json::Value* value = message.find(key);
    return value && value->is_string() ? value->as_string() : "";
}

json::Value record(std::initializer_list<json::Object::Member> members)
{
    return json::Value(json::Object::from_members(members));
}

// An unparsable sender counts as no host.
bool from_host(const std::string& sender, const std::string& host)
{
    auto address = parse_address(sender);
    return address && is_https_on(address.value(), host);
}

bool from_moodle(const std::string& sender)
{
    auto address = parse_address(sender);
    return address && address.value().scheme == "https" && is_moodle_host(address.value());
}

// Failures are counted only while a login is saved.
void login_rejected()
{
    state::AppState paths = state::app_paths();
    if (!moodle_login_saved_file(paths))
        return;
    uint32_t failures = add_login_failure(paths);
    // On the first two failures the saved login is filled in again, only on the sign-in host;
    // "login-auto" is emitted only when that evaluation succeeds. From the third failure on, the
    // UI is told the count instead.
    if (failures <= 2) {
        auto saved = read_moodle_login(paths);
        if (!pane_exists() || !saved || !saved.value())
            return;
        const std::string& host = moodle_site().sign_in_host;
        if (evaluate_with_secret(fill_login_script(*saved.value(), true, host), host))
            emit_moodle_msg(record({ { "type", json::Value("login-auto") } }));
        return;
    }
    emit_moodle_msg(record({ { "type", json::Value("login-password-rejected") },
        { "failures", json::Value(static_cast<uint64_t>(failures)) } }));
}

void login_mfa(const json::Value& message)
{
    const json::Value* flag = message.find("active");
    // Only a JSON true counts as active.
    bool active = flag && flag->is_bool() && flag->as_bool();
    Session& s = session();
    if (active)
        log_2fa("code page shown; page says: " + clip_text(text_field(message, "msg"), 300));
    // With a key saved and setup mode off, up to two automatic codes are tried. auto_code_count 0
    // and 1 go ahead as attempts 1 and 2; at 2 the UI is asked for a typed code. A missing key or
    // a read error falls through to a plain login-mfa message.
    if (active && !s.totp_setup_mode) {
        auto key = read_totp_secret(state::app_paths());
        if (key && key.value()) {
            if (s.auto_code_count.load() >= 2) {
                log_2fa("automatic codes rejected; asking for a typed one");
                emit_moodle_msg(record({ { "type", json::Value("login-mfa") }, { "active", json::Value(true) },
                    { "autoFailed", json::Value(true) } }));
                return;
            }
            uint64_t attempt = s.auto_code_count.fetch_add(1) + 1;
            // The secret is copied into the task, which runs auto_fill_totp through the session's
            // spawn.
            s.spawn([secret = *key.value(), attempt] { auto_fill_totp(secret, attempt); });
            emit_moodle_msg(record({ { "type", json::Value("login-auto") } }));
            return;
        }
    }
    emit_moodle_msg(record({ { "type", json::Value("login-mfa") }, { "active", json::Value(active) } }));
}

void totp_secret(const json::Value& message)
{
    // Keys are accepted only while setup mode is on.
    if (!session().totp_setup_mode)
        return;
    auto key = totp::parse_totp_key(clip_text(text_field(message, "secret"), 1000));
    // A parse error or a save error is shown to the UI as "totp-error". On success, save_totp_key
    // reports "totp-found" itself.
    Result<void> saved = key ? save_totp_key(key.value()) : Result<void>(key.error());
    if (!saved)
        emit_moodle_msg(
            record({ { "type", json::Value("totp-error") }, { "message", json::Value(saved.error().text()) } }));
}

} // namespace

void queue_page_message(std::string text, std::string sender_address)
{
    Queue& q = queue();
    std::scoped_lock lock(q.mutex);
    // When full, the new text is dropped without an acknowledgement.
    if (q.waiting.size() >= kMaxWaitingMessages)
        return;
    // Started under the lock, so at most one worker exists. If thread creation throws, the flag
    // stays false, the next call tries again, and this message is dropped.
    if (!q.worker_started) {
        try {
            std::thread(worker_loop).detach();
            q.worker_started = true;
        } catch (const std::system_error&) {
            return; // no worker: the page sees its time-out
        }
    }
    q.waiting.push_back({ std::move(text), std::move(sender_address) });
    q.ready.notify_one();
}

std::optional<uint64_t> moodle_handle_message(const std::string& text, const std::string& sender_address)
{
    // Oversized texts are refused before parsing and get no acknowledgement, as do non-objects and
    // untagged texts.
    if (text.size() > kMaxMessageBytes)
        return std::nullopt;
    auto parsed = json::parse(text);
    if (!parsed || !parsed.value().is_object())
        return std::nullopt;
    const json::Value& message = parsed.value();
    const json::Value* tag = message.find("tessarine");
    if (!tag || !tag->is_string() || tag->as_string() != "moodle")
        return std::nullopt;
    std::optional<uint64_t> ack;
    // Only a JSON integer of the unsigned kind is taken as the acknowledgement number.
    if (const json::Value* number = message.find("ack"); number && number->kind() == json::Kind::Unsigned)
        ack = number->as_unsigned();

    const json::Value* type_value = message.find("type");
    std::string type = type_value && type_value->is_string() ? type_value->as_string() : "";
    // Types outside 4 to 17 characters are ignored but still acknowledged; "login-credentials" is
    // exactly 17.
    if (type.size() < 4 || type.size() > 17)
        return ack;
    const MoodleSiteConfig& site = moodle_site();
    bool sign_in_sender = from_host(sender_address, site.sign_in_host);
    // Checked before the login- gate because it may come from any pane address, not just the
    // sign-in host.
    if (type == "login-required") {
        // The course lister reports it from Moodle pages and sign-in pages alike.
        auto sender = parse_address(sender_address);
        if (sender && is_pane_address(sender.value()))
            handle_site_message(type, message);
        return ack;
    }
    if (type.starts_with("login-") && !sign_in_sender)
        return ack;
    if (type == "login-credentials") {
        std::string user = clip_text(text_field(message, "user"), 200);
        std::string pass = text_field(message, "pass");
        // The pair is kept only with a user name and a password of 1 to 500 bytes; the user name
        // is clipped to 200 characters, the password never clipped.
        if (!pass.empty() && pass.size() <= 500 && !user.empty()) {
            std::scoped_lock lock(session().captured_mutex);
            session().captured_sign_in = MoodleLogin { user, pass };
        }
    } else if (type == "login-rejected") {
        login_rejected();
    } else if (type == "login-mfa") {
        login_mfa(message);
    } else if (type == "totp-secret") {
        if (from_host(sender_address, site.campus_portal_host))
            totp_secret(message);
    } else if (from_moodle(sender_address)) {
        // Course data, files and drags come from the scripts run in Moodle pages.
        handle_site_message(type, message);
    }
    // Every tagged message is acknowledged, handled or not.
    return ack;
}

} // namespace tn::moodle
