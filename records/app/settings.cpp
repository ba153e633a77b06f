/*
 * Builds the default Settings record and converts Settings to and from JSON text or a parsed
 * value. Every route goes through one record codec, so all of them follow the field table declared
 * with Settings.
 */
#include "records/app/settings.h"

#include "records/json/record_io.h"

namespace tn::app {

using SettingsCodec = json::RecordOf<Settings>;

Settings default_settings()
{
    Settings settings;
    // Stamps the record with the current version, which the required "version" key then carries
    // into settings.json.
    settings.version = settings_version;
    settings.theme = "mix";
    settings.autosave = true;
    settings.export_defaults = ExportDefaults { true, true, false, false };
    return settings;
}

Result<Settings> read_settings(std::string_view text)
{
    return json::decode_text<SettingsCodec>(text);
}

Result<Settings> read_settings_value(const json::Value& value)
{
    return json::decode_value<SettingsCodec>(value);
}

std::string write_settings_pretty(const Settings& settings)
{
    return json::encode<SettingsCodec>(settings, json::Writer::Style::Pretty);
}

std::string write_settings_compact(const Settings& settings)
{
    return json::encode<SettingsCodec>(settings, json::Writer::Style::Compact);
}

json::Value settings_to_value(const Settings& settings)
{
    return json::record_to_value(settings);
}

} // namespace tn::app
