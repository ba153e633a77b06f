/*
 * Dispatches the page's course, file and drag messages by type. Each branch reads its fields with
 * fallbacks and length limits, then emits an answer through emit_moodle_msg or
 * emit_moodle_download. A PDF transfer lives in transfer_slot: "pdf-begin" opens it, "pdf-chunk"
 * appends to it, "pdf-end" hands it to moodle_take_file, and "pdf-error" drops it.
 * "file-drag-begin" numbers a new drag and starts its follow thread.
 */
#include "src/moodle/messages.h"

#include "src/moodle/course_pages.h"
#include "src/moodle/drag.h"
#include "src/moodle/session.h"

#include <cmath>

namespace tn::moodle {

namespace {

json::Value record(std::initializer_list<json::Object::Member> members)
{
    return json::Value(json::Object::from_members(members));
}

// A missing or non-string field takes the fallback, and either one is clipped to limit.
std::string text_or(const json::Value& message, std::string_view key, std::string fallback, size_t limit)
{
    const json::Value* value = message.find(key);
    return clip_text(value && value->is_string() ? value->as_string() : fallback, limit);
}

// Only JSON numbers count; a numeric string gives nothing.
std::optional<double> number_field(const json::Value& message, std::string_view key)
{
    const json::Value* value = message.find(key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->as_number();
}

// An absent value becomes JSON null, so the key is still present in the answer.
json::Value number_or_null(std::optional<double> value)
{
    return value ? json::Value(*value) : json::Value();
}

// pages defaults to 1 and is clamped to 1..400. aspect defaults to 1.294 and is replaced by it
// when not finite or outside (0.15, 8.0). token defaults to 0. Example: pages 0 and aspect 9 give
// 1 and 1.294.
void pdf_ghost(const json::Value& message)
{
    uint64_t pages = std::clamp<uint64_t>(unsigned_field(message, "pages").value_or(1), 1, 400);
    double aspect = number_field(message, "aspect").value_or(1.294);
    if (!std::isfinite(aspect) || aspect <= 0.15 || aspect >= 8.0)
        aspect = 1.294;
    emit_moodle_msg(record({ { "type", json::Value("pdf-ghost") }, { "pages", json::Value(pages) },
        { "aspect", json::Value(aspect) }, { "token", json::Value(unsigned_field(message, "token").value_or(0)) } }));
}

void file_drag_begin(const json::Value& message)
{
    std::string url = text_or(message, "url", "", 2000);
    std::string name = text_or(message, "name", "", 180);
    if (url.size() < 8 || !url.starts_with("https://"))
        return;
    uint64_t number = drag_counter().fetch_add(1) + 1;
    json::Object answer = json::Object::from_members(
        { { "type", json::Value("file-drag-begin") }, { "url", json::Value(url) }, { "name", json::Value(name) } });
    // Cursor fields are added only when the pointer is readable. cx and cy echo the page's values,
    // or null.
    if (std::optional<CursorPosition> at = cursor_position()) {
        answer.set("x", json::Value(at->x));
        answer.set("y", json::Value(at->y));
        answer.set("px", json::Value(at->px));
        answer.set("py", json::Value(at->py));
    }
    answer.set("cx", number_or_null(number_field(message, "cx")));
    answer.set("cy", number_or_null(number_field(message, "cy")));
    emit_moodle_msg(json::Value(std::move(answer)));
    // The scale is read here and copied into the thread with name, url and number, so the thread
    // owns its data.
    double scale = main_window_scale();
    session().spawn([name, url, scale, number] { drag_follow_loop(name, url, scale, number); });
}

} // namespace

std::optional<PdfTransfer>& transfer_slot()
{
    static std::optional<PdfTransfer> slot;
    return slot;
}

// Returns false for any other type, so the caller can try other handlers.
bool handle_site_message(const std::string& type, const json::Value& message)
{
    std::optional<PdfTransfer>& transfer = transfer_slot();
    if (type == "login-required") {
        emit_moodle_msg(record({ { "type", json::Value("login-required") } }));
    } else if (type == "custom-tab") {
        const json::Value* tab = message.find("tab");
        // Any tab other than "exercises" is reported as "lectures".
        bool exercises = tab && tab->is_string() && tab->as_string() == "exercises";
        emit_moodle_msg(record(
            { { "type", json::Value("custom-tab") }, { "tab", json::Value(exercises ? "exercises" : "lectures") } }));
    } else if (type == "week") {
        emit_moodle_msg(parse_week(message));
    } else if (type == "courses") {
        emit_moodle_msg(moodle_parse_courses(message));
    } else if (type == "content") {
        emit_moodle_msg(moodle_parse_course(message));
    } else if (type == "content-error") {
        emit_moodle_msg(record(
            { { "type", json::Value("content-error") }, { "courseId", json::Value(signed_field(message, "courseId")) },
                { "message", json::Value(text_or(message, "message", "", 300)) } }));
    } else if (type == "pdf-begin") {
        // The page began anew: the placeholder of the dropped transfer must go too.
        if (transfer)
            emit_moodle_download(failed_download(transfer->name, "The PDF transfer was interrupted.", transfer->token));
        transfer = begin_pdf_transfer(message);
    } else if (type == "pdf-chunk") {
        // A chunk that arrives without a transfer is dropped.
        if (transfer)
            append_pdf_chunk(*transfer, message);
    } else if (type == "pdf-end") {
        // The slot itself is passed, whether or not a transfer is open, together with the
        // message's count.
        moodle_take_file(transfer, unsigned_field(message, "count"));
    } else if (type == "pdf-error") {
        // The transfer is cleared before the failure is reported, with an empty name and the
        // message's token.
        transfer.reset();
        emit_moodle_download(failed_download("", text_or(message, "message", "Could not save the PDF", 300),
            unsigned_field(message, "token").value_or(0)));
    } else if (type == "pdf-ghost") {
        pdf_ghost(message);
    } else if (type == "file-drag-begin") {
        file_drag_begin(message);
    } else {
        return false;
    }
    return true;
}

} // namespace tn::moodle
