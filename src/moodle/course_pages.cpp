/*
 * Turns course reports from page scripts into bounded JSON records for the UI: at most 400
 * courses, at most 150 sections of up to 200 items, and a week title with a two-value confidence.
 * Each field goes through a typed helper. Strings are clipped, kinds filtered and links passed
 * through site_link_or_empty, so a field of the wrong type becomes a default and an entry without
 * its key fields is skipped. get_notebook_moodle and set_notebook_moodle read the notebook
 * folder's data; the setter rewrites it with only the course number changed.
 */
#include "src/moodle/course_pages.h"

#include "src/moodle/address.h"
#include "src/moodle/transfers.h"
#include "src/notebook/notebook_folder.h"

#include <limits>

namespace tn::moodle {

namespace {

json::Value object(std::initializer_list<json::Object::Member> members)
{
    return json::Value(json::Object::from_members(members));
}

// Non-strings give an empty string; strings are clipped to `limit` by clip_text.
std::string text_field(const json::Value& message, std::string_view key, size_t limit)
{
    const json::Value* value = message.find(key);
    return value && value->is_string() ? clip_text(value->as_string(), limit) : "";
}

bool flag_field(const json::Value& message, std::string_view key)
{
    const json::Value* value = message.find(key);
    return value && value->is_bool() && value->as_bool();
}

// A string goes through site_link_or_empty; anything else gives an empty link.
std::string link_field(const json::Value& message, std::string_view key)
{
    const json::Value* value = message.find(key);
    if (!value || !value->is_string())
        return "";
    return site_link_or_empty(value->as_string());
}

const json::Array& list_field(const json::Value& message, std::string_view key)
{
    // A static empty array keeps the returned reference valid when the key is missing or not an
    // array.
    static const json::Array empty;
    const json::Value* value = message.find(key);
    return value && value->is_array() ? value->as_array() : empty;
}

std::string course_address(int64_t id)
{
    auto start = parse_address(moodle_site().default_start_address);
    std::string host = start ? start.value().host : "";
    return "https://" + host + "/course/view.php?id=" + std::to_string(id);
}

std::string kind_field(const json::Value& item)
{
    const json::Value* value = item.find("kind");
    std::string kept;
    if (!value || !value->is_string())
        return kept;
    // Keeps a-z, 0-9 and '_', lower-cases A-Z and drops the rest, up to 40 kept characters:
    // "Mod-Quiz" gives "modquiz".
    for (char c : value->as_string()) {
        if (kept.size() == 40)
            break;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            kept += c;
        else if (c >= 'A' && c <= 'Z')
            kept += static_cast<char>(c - 'A' + 'a');
    }
    return kept;
}

} // namespace

int64_t signed_field(const json::Value& message, std::string_view key, int64_t fallback)
{
    const json::Value* value = message.find(key);
    if (value && value->kind() == json::Kind::Signed)
        return value->as_signed();
    // Unsigned values above the int64 maximum would wrap negative, so they take the fallback
    // instead.
    if (value && value->kind() == json::Kind::Unsigned
        && value->as_unsigned() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return static_cast<int64_t>(value->as_unsigned());
    return fallback;
}

json::Value moodle_parse_courses(const json::Value& message)
{
    const json::Array& list = list_field(message, "courses");
    json::Array courses;
    // Entries past the 400th are ignored. Entries with an id below 1 or an empty name are skipped,
    // not reported.
    for (size_t i = 0; i < list.size() && i < 400; ++i) {
        const json::Value& entry = list[i];
        int64_t id = signed_field(entry, "id", 0);
        if (id < 1)
            continue;
        std::string fullname = text_field(entry, "fullname", 300);
        if (fullname.empty())
            continue;
        std::string viewurl = link_field(entry, "viewurl");
        // A missing or refused link is replaced by the built course address.
        if (viewurl.empty())
            viewurl = course_address(id);
        courses.push_back(object({ { "id", json::Value(id) }, { "fullname", json::Value(fullname) },
            { "shortname", json::Value(text_field(entry, "shortname", 80)) }, { "viewurl", json::Value(viewurl) },
            { "current", json::Value(flag_field(entry, "current")) } }));
    }
    return object({ { "type", json::Value("courses") }, { "courses", json::Value(std::move(courses)) } });
}

json::Value moodle_parse_course(const json::Value& message)
{
    const json::Array& list = list_field(message, "sections");
    json::Array sections;
    for (size_t i = 0; i < list.size() && i < 150; ++i) {
        const json::Value& section = list[i];
        const json::Array& item_list = list_field(section, "items");
        json::Array items;
        for (size_t j = 0; j < item_list.size() && j < 200; ++j) {
            const json::Value& item = item_list[j];
            std::string name = text_field(item, "name", 300);
            // Unnamed items are skipped. A kept item may have id 0, an empty kind or an empty url.
            if (name.empty())
                continue;
            items.push_back(object({ { "id", json::Value(signed_field(item, "id")) }, { "name", json::Value(name) },
                { "kind", json::Value(kind_field(item)) }, { "url", json::Value(link_field(item, "url")) } }));
        }
        // Every section is kept, so the fallback number is the section's index: 0, 1, 2 and so on.
        int64_t position = static_cast<int64_t>(sections.size());
        sections.push_back(object({ { "title", json::Value(text_field(section, "title", 240)) },
            { "number", json::Value(signed_field(section, "number", position)) },
            { "current", json::Value(flag_field(section, "current")) },
            { "url", json::Value(link_field(section, "url")) }, { "items", json::Value(std::move(items)) } }));
    }
    return object({ { "type", json::Value("content") }, { "courseId", json::Value(signed_field(message, "courseId")) },
        { "sections", json::Value(std::move(sections)) } });
}

json::Value parse_week(const json::Value& message)
{
    const json::Value* confidence = message.find("confidence");
    // Only the exact string "high" counts; anything else, or a missing field, becomes "low".
    bool high = confidence && confidence->is_string() && confidence->as_string() == "high";
    return object({ { "type", json::Value("week") }, { "title", json::Value(text_field(message, "title", 240)) },
        { "confidence", json::Value(high ? "high" : "low") } });
}

Result<std::optional<int64_t>> get_notebook_moodle(const std::filesystem::path& folder)
{
    app::NotebookData data = TRY(notebook::read_notebook_data(folder));
    // Zero and negative stored numbers read as no course.
    if (data.moodle_course_id && *data.moodle_course_id > 0)
        return std::optional<int64_t>(*data.moodle_course_id);
    return std::optional<int64_t>();
}

Result<void> set_notebook_moodle(const std::filesystem::path& folder, std::optional<int64_t> course_id)
{
    // Read-modify-write: TRY returns before writing when the read fails.
    app::NotebookData data = TRY(notebook::read_notebook_data(folder));
    if (course_id && *course_id > 0)
        data.moodle_course_id = *course_id;
    else
        data.moodle_course_id.reset();
    return notebook::write_notebook_data(folder, data);
}

} // namespace tn::moodle
