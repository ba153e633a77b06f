/*
 * Maps each record name the command catalogue uses to a check that reads a JSON value with that
 * record's value reader and keeps only the outcome. Lookup is a linear scan of a fixed table,
 * comparing names exactly and case-sensitively, so "settings" is not "Settings".
 */
#include "records/app/record_arguments.h"

#include "records/app/args.h"
#include "records/app/home.h"
#include "records/app/notebook_data.h"
#include "records/app/settings.h"
#include "records/app/ui_state.h"
#include "records/note/payload.h"

#include <array>
#include <string>
#include <utility>

namespace tn::app {

namespace {

// Read is a non-type template parameter, so each instantiation is bound to one reader at compile
// time and still fits the plain function-pointer type Check.
template<auto Read>
Ok check(const json::Value& value)
{
    auto result = Read(value);
    if (result.is_error())
        return result.release_error();
    return {};
}

using Check = Ok (*)(const json::Value&);

Ok check_note_payload(const json::Value& value)
{
    auto result = note::read_note_payload_value(value);
    if (result.is_error())
        return result.release_error();
    return {};
}

// The declared size must equal the number of rows, so adding a record means adding a row and
// raising the count. A name not listed here is answered as unknown.
const std::array<std::pair<std::string_view, Check>, 13> record_checks { {
    { "Bounds", check<read_bounds_value> },
    { "Camera", check<read_camera_value> },
    { "DetectedItem[]", check<read_detected_items_value> },
    { "ExportArgs", check<read_export_args_value> },
    { "ExportMergedArgs", check<read_export_merged_args_value> },
    { "HomeState", check<read_home_state_value> },
    { "MediaSource[]", check<read_media_sources_value> },
    { "NotePayload", check_note_payload },
    { "NotebookUiState", check<read_notebook_ui_state_value> },
    { "RenderAreaArgs", check<read_render_area_args_value> },
    { "Separators", check<read_separators_value> },
    { "Settings", check<read_settings_value> },
    { "WindowState", check<read_window_state_value> },
} };

Check find_check(std::string_view record)
{
    for (const auto& [name, check] : record_checks)
        if (name == record)
            return check;
    // A null pointer means the name is not in the table; both public functions test for it.
    return nullptr;
}

} // namespace

bool is_record_argument(std::string_view record)
{
    return find_check(record) != nullptr;
}

Ok check_record_argument(std::string_view record, const json::Value& value)
{
    Check check = find_check(record);
    // An unknown name fails with a message that quotes it, e.g. "unknown record `Foo`".
    if (!check)
        return Error("unknown record `" + std::string(record) + "`");
    return check(value);
}

} // namespace tn::app
