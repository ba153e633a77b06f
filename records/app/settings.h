#pragma once

// The user's preferences, kept in settings.json and exchanged whole with the
// front end. Four members are required; every other one has a default, so a
// record written by an older version still reads. Six optional texts are
// left out when unset, the two auto-hide modes are written as null.

#include "records/app/codecs.h"
#include "records/json/value.h"
#include "records/result.h"
#include "records/small.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tn::app {

struct Settings {
    uint32_t version = 0;
    std::string theme;
    bool autosave = false;
    ExportDefaults export_defaults;
    std::optional<std::string> last_export_dir;
    bool update_on_exit = true;
    bool autostart = false;
    bool tray = false;
    bool welcome_dismissed = false;
    std::optional<std::string> today_format;
    bool study_prompted = false;
    std::optional<std::string> study_preset;
    std::optional<std::string> study_root;
    bool moodle_enabled = false;
    bool git_sync = false;
    std::optional<std::string> git_sync_dir;
    bool pdf_copies = false;
    bool pdf_copies_slides = false;
    std::optional<std::string> checklist_path;
    bool pen_enabled = true;
    bool pen_always_draws = true;
    bool pen_pressure = true;
    bool palm_rejection = true;
    bool invert_horizontal_scroll = false;
    bool calendar_enabled = true;
    bool title_auto_hide = true;
    std::optional<std::string> title_autohide_mode;
    bool title_collapsed = false;
    bool sidebar_auto_hide = false;
    std::optional<std::string> sidebar_autohide_mode;
    bool ribbon_actions_collapsed = false;
    uint32_t home_tile_size = 168;
};

inline constexpr uint32_t settings_version = 2;

// The record used when there is no usable settings.json.
Settings default_settings();

// settings.json (errors carry a position) and the argument of save_settings.
Result<Settings> read_settings(std::string_view text);
Result<Settings> read_settings_value(const json::Value& value);

// The file form (pretty, no final line break) and the answer of get_settings.
std::string write_settings_pretty(const Settings& settings);
std::string write_settings_compact(const Settings& settings);
// The same members as a parsed value, whose keys therefore print sorted.
json::Value settings_to_value(const Settings& settings);

} // namespace tn::app

namespace tn::app::codec {

// ExportDefaults inside Settings: also read from an array of its four flags;
// its value form is the one the note model's helper builds.
struct ExportDefaultsCodec : WithArrayForm<ExportDefaults> {
    static json::Value to_value(const ExportDefaults& defaults) { return serialize_export_defaults(defaults); }
};

} // namespace tn::app::codec

namespace tn::json {

template<>
struct RecordTraits<app::Settings> {
    static constexpr std::string_view name = "Settings";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using S = app::Settings;
        using app::codec::nullable;
        static const auto table = std::make_tuple(required<U32>("version", &S::version),
            required<Text>("theme", &S::theme), required<Bool>("autosave", &S::autosave),
            required<app::codec::ExportDefaultsCodec>("export_defaults", &S::export_defaults),
            optional<Text>("last_export_dir", &S::last_export_dir),
            defaulted<Bool>("update_on_exit", &S::update_on_exit, true),
            defaulted<Bool>("autostart", &S::autostart, false), defaulted<Bool>("tray", &S::tray, false),
            defaulted<Bool>("welcome_dismissed", &S::welcome_dismissed, false),
            optional<Text>("today_format", &S::today_format),
            defaulted<Bool>("study_prompted", &S::study_prompted, false),
            optional<Text>("study_preset", &S::study_preset), optional<Text>("study_root", &S::study_root),
            defaulted<Bool>("moodle_enabled", &S::moodle_enabled, false),
            defaulted<Bool>("git_sync", &S::git_sync, false), optional<Text>("git_sync_dir", &S::git_sync_dir),
            defaulted<Bool>("pdf_copies", &S::pdf_copies, false),
            defaulted<Bool>("pdf_copies_slides", &S::pdf_copies_slides, false),
            optional<Text>("checklist_path", &S::checklist_path), defaulted<Bool>("pen_enabled", &S::pen_enabled, true),
            defaulted<Bool>("pen_always_draws", &S::pen_always_draws, true),
            defaulted<Bool>("pen_pressure", &S::pen_pressure, true),
            defaulted<Bool>("palm_rejection", &S::palm_rejection, true),
            defaulted<Bool>("invert_horizontal_scroll", &S::invert_horizontal_scroll, false),
            defaulted<Bool>("calendar_enabled", &S::calendar_enabled, true),
            defaulted<Bool>("title_auto_hide", &S::title_auto_hide, true),
            nullable<Text>("title_autohide_mode", &S::title_autohide_mode),
            defaulted<Bool>("title_collapsed", &S::title_collapsed, false),
            defaulted<Bool>("sidebar_auto_hide", &S::sidebar_auto_hide, false),
            nullable<Text>("sidebar_autohide_mode", &S::sidebar_autohide_mode),
            defaulted<Bool>("ribbon_actions_collapsed", &S::ribbon_actions_collapsed, false),
            defaulted<U32>("home_tile_size", &S::home_tile_size, 168));
        return table;
    }
};

} // namespace tn::json
