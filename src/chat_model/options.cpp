/*
 * Turns labels into a comparison form and reshapes the JSON that the chat pages' pickers report.
 * normalize_label is the shared key behind labels_match and find_menu_option. Every lookup goes
 * through member(), which hands back one static null for a missing key or a non-object, so chains
 * of lookups need no checks in between. model_option_records and model_menu_item rebuild picker
 * groups into {title, toggle, options} records with default titles.
 */
#include "src/chat_model/options.h"

#include "records/text/utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tn::chat_model {

namespace {

// Returned by reference for missing members, so it has to outlive every call; a local would leave
// a dangling reference.
const json::Value kNull;

const json::Value& member(const json::Value& value, std::string_view key)
{
    const json::Value* found = value.is_object() ? value.find(key) : nullptr;
    return found ? *found : kNull;
}

// Only JSON integer kinds count: a score stored as the number 4.0 is not above 3. The unsigned
// branch casts the limit, which holds for the non-negative limit used here.
bool integer_above(const json::Value& value, int64_t limit)
{
    if (value.kind() == json::Kind::Unsigned)
        return value.as_unsigned() > static_cast<uint64_t>(limit);
    return value.kind() == json::Kind::Signed && value.as_signed() > limit;
}

} // namespace

// Two passes: each code point becomes its lower-case form or a space, then runs of spaces collapse
// and the ends are trimmed. Example: "Deep-Think (Beta)" maps to "deep think  beta " and comes out
// as "deep think beta".
std::string normalize_label(std::string_view text)
{
    std::string mapped;
    int32_t at = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    while (at < length) {
        UChar32 c = 0;
        // On malformed UTF-8, U8_NEXT yields a negative c, which the c >= 0 test turns into a
        // separator.
        U8_NEXT(bytes, at, length, c);
        bool numeric = u_charType(c) == U_DECIMAL_DIGIT_NUMBER || u_charType(c) == U_LETTER_NUMBER
            || u_charType(c) == U_OTHER_NUMBER;
        if (c >= 0 && (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || numeric || c == '+' || c == '.'))
            text::append_utf8(mapped, static_cast<char32_t>(u_tolower(c)));
        else
            mapped += ' ';
    }
    std::string out;
    size_t i = 0;
    // Skips a run of spaces, takes the following word, and joins the words with single spaces.
    while (i < mapped.size()) {
        while (i < mapped.size() && mapped[i] == ' ')
            ++i;
        size_t start = i;
        while (i < mapped.size() && mapped[i] != ' ')
            ++i;
        if (i > start) {
            if (!out.empty())
                out += ' ';
            out.append(mapped, start, i - start);
        }
    }
    return out;
}

bool labels_match(std::string_view a, std::string_view b)
{
    std::string left = normalize_label(a);
    // Labels that normalise to nothing, such as punctuation alone, never match, not even each
    // other.
    return !left.empty() && left == normalize_label(b);
}

bool find_menu_option(const json::Array& groups, std::string_view name)
{
    std::string wanted = normalize_label(name);
    // Groups without an options array and options without a text label are skipped, not treated as
    // errors.
    for (const json::Value& group : groups) {
        const json::Value& options = member(group, "options");
        if (!options.is_array())
            continue;
        for (const json::Value& option : options.as_array()) {
            const json::Value& label = member(option, "label");
            if (label.is_string() && normalize_label(label.as_string()) == wanted)
                return true;
        }
    }
    return false;
}

std::optional<std::string> pick_model_candidate(const json::Value& state)
{
    const json::Value& candidates = member(state, "candidates");
    if (!candidates.is_array())
        return std::nullopt;
    // The first candidate that scores above 3 decides: when its label is not text the result is
    // nothing, and later candidates are not looked at. Scores [2, 5 with label "x", 9] give "x".
    for (const json::Value& candidate : candidates.as_array()) {
        if (!integer_above(member(candidate, "score"), 3))
            continue;
        const json::Value& label = member(candidate, "label");
        if (label.is_string())
            return label.as_string();
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::string> collect_toggle_labels(const json::Value& switches)
{
    std::vector<std::string> labels;
    if (!switches.is_array())
        return labels;
    for (const json::Value& entry : switches.as_array()) {
        const json::Value& on = member(entry, "on");
        const json::Value& label = member(entry, "label");
        // "on" must be the JSON value true; strings or numbers do not count.
        if (on.is_bool() && on.as_bool() && label.is_string())
            labels.push_back(label.as_string());
    }
    return labels;
}

std::string toggle_labels_joined(const std::optional<std::string>& current, const json::Value& state)
{
    if (current)
        return *current;
    const json::Value& toggles = member(state, "toggles");
    std::vector<std::string> on = collect_toggle_labels(toggles);
    // Example: switches "A" and "B" both on give "A + B"; none on with the first labelled "Search"
    // gives "Search off".
    if (!on.empty()) {
        std::string joined;
        for (const std::string& label : on)
            joined += (joined.empty() ? "" : " + ") + label;
        return joined;
    }
    if (toggles.is_array() && !toggles.as_array().empty()) {
        const json::Value& label = member(toggles.as_array().front(), "label");
        return label.is_string() ? label.as_string() + " off" : std::string();
    }
    return {};
}

const json::Value& json_member(const json::Value& value, std::string_view key)
{
    return member(value, key);
}

std::optional<std::pair<double, double>> json_point(const json::Value& value)
{
    const json::Value& x = member(value, "x");
    const json::Value& y = member(value, "y");
    if (!x.is_number() || !y.is_number())
        return std::nullopt;
    return std::make_pair(x.as_number(), y.as_number());
}

json::Array json_toggles(const json::Value& state)
{
    const json::Value& toggles = member(state, "toggles");
    return toggles.is_array() ? toggles.as_array() : json::Array();
}

json::Value model_menu_item(const json::Value& entry)
{
    json::Object item;
    for (const char* key : { "label", "desc", "selected" })
        item.set(key, member(entry, key));
    return json::Value(std::move(item));
}

json::Array model_option_records(const json::Value& groups)
{
    json::Array records;
    if (!groups.is_array())
        return records;
    size_t position = 0;
    for (const json::Value& group : groups.as_array()) {
        const json::Value& toggle_value = member(group, "toggle");
        bool toggle = toggle_value.is_bool() && toggle_value.as_bool();
        const json::Value& title_value = member(group, "title");
        // A non-empty text title wins; otherwise a toggle group is "Options", the first group
        // "Mode" and later ones "Choose". The position counts every group, toggles included: three
        // untitled groups with the middle one a toggle become "Mode", "Options", "Choose".
        std::string title = title_value.is_string() && !title_value.as_string().empty() ? title_value.as_string()
            : toggle                                                                    ? "Options"
            : position > 0                                                              ? "Choose"
                                                                                        : "Mode";
        json::Array options;
        const json::Value& raw = member(group, "options");
        if (raw.is_array())
            for (const json::Value& entry : raw.as_array())
                options.push_back(model_menu_item(entry));
        json::Object record;
        record.set("title", json::Value(title));
        record.set("toggle", json::Value(toggle));
        record.set("options", json::Value(std::move(options)));
        records.emplace_back(std::move(record));
        ++position;
    }
    return records;
}

} // namespace tn::chat_model
