// Settings: per-key defaults, the two optional-text rules (left out vs.
// null), the nested export defaults in both forms, and the three roads out
// (pretty file, compact answer, sorted value).

#include "support.h"

#include "records/app/settings.h"
#include "records/json/writer.h"

#include <gtest/gtest.h>

namespace {

using namespace tn;
using app_test::from_value;
using app_test::outcome;

constexpr const char* minimal
    = R"({"version":2,"theme":"mix","autosave":true,"export_defaults":{"page_numbers":true,"title_headers":true,"export_date":false,"geometry_block":false}})";
constexpr const char* minimal_tail
    = R"(,"theme":"mix","autosave":true,"export_defaults":{"page_numbers":true,"title_headers":true,"export_date":false,"geometry_block":false})";

std::string compact(const app::Settings& settings)
{
    return app::write_settings_compact(settings);
}

TEST(RecordsAppSettings, DefaultRecordIsTheMinimalFileReadBack)
{
    auto read = app::read_settings(minimal);
    ASSERT_TRUE(read.is_ok()) << read.error().text();
    std::string written = compact(*read);
    EXPECT_EQ(written, compact(app::default_settings()));
    EXPECT_EQ(written.size(), 659u);
    std::string tail = R"("sidebar_autohide_mode":null,"ribbon_actions_collapsed":false,"home_tile_size":168})";
    EXPECT_TRUE(written.ends_with(tail)) << written;
    // The six optional texts that hold nothing are not written at all.
    EXPECT_EQ(written.find("last_export_dir"), std::string::npos);
    EXPECT_EQ(written.find("checklist_path"), std::string::npos);

    std::string value_form = json::write_compact(app::settings_to_value(*read));
    EXPECT_EQ(
        value_form.rfind(
            R"({"autosave":true,"autostart":false,"calendar_enabled":true,"export_defaults":{"export_date":false,)", 0),
        0u)
        << value_form;
}

TEST(RecordsAppSettings, PrettyFileForm)
{
    std::string pretty = app::write_settings_pretty(app::default_settings());
    EXPECT_EQ(pretty.rfind("{\n  \"version\": 2,\n  \"theme\": \"mix\",\n  \"autosave\": true,\n  \"export_defaults\": "
                           "{\n    \"page_numbers\": true,",
                  0),
        0u)
        << pretty;
    EXPECT_TRUE(pretty.ends_with(",\n  \"home_tile_size\": 168\n}")) << pretty;
    auto again = app::read_settings(pretty);
    ASSERT_TRUE(again.is_ok()) << again.error().text();
    EXPECT_EQ(compact(*again), compact(app::default_settings()));
}

struct Case {
    std::string input;
    // A part of the written form, or the whole error.
    std::string expected;
};

std::string with_minimal(const std::string& head)
{
    return "{" + head + minimal_tail + "}";
}

class RecordsAppSettingsText : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppSettingsText, ReadsFromFileText)
{
    std::string got = outcome(app::read_settings(GetParam().input), compact);
    const std::string& expected = GetParam().expected;
    if (expected.rfind("error: ", 0) == 0)
        EXPECT_EQ(got, expected);
    else
        EXPECT_NE(got.find(expected), std::string::npos) << got;
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppSettingsText,
    testing::Values(Case { "{}", "error: missing field `version` at line 1 column 2" },
        // null for an optional text is nothing, so last_export_dir is left
        // out while the auto-hide mode is written as null; an undeclared key
        // disappears.
        Case { with_minimal(R"("version":2,"last_export_dir":null,"title_autohide_mode":null,"extra":[1,{"a":2}])"),
            R"("export_date":false,"geometry_block":false},"update_on_exit":true,)" },
        Case { with_minimal(R"("version":2,"title_autohide_mode":"hover","home_tile_size":1000,"tray":true)"),
            R"("tray":true,)" },
        Case { with_minimal(R"("version":2,"title_autohide_mode":"hover","home_tile_size":1000)"),
            R"("title_auto_hide":true,"title_autohide_mode":"hover",)" },
        Case { with_minimal(R"("version":2,"home_tile_size":1000)"), R"("home_tile_size":1000})" },
        Case { R"({"tray":null,"version":2})", "error: invalid type: null, expected a boolean at line 1 column 12" },
        Case { R"({"version":2,"version":2})", "error: duplicate field `version` at line 1 column 23" },
        Case { R"({"version":-1})", "error: invalid value: integer `-1`, expected u32 at line 1 column 13" },
        Case { R"({"version":4294967296})",
            "error: invalid value: integer `4294967296`, expected u32 at line 1 column 21" },
        Case {
            R"({"version":2,"theme":"x","autosave":true,"export_defaults":{"page_numbers":true,"title_headers":true,"export_date":false}})",
            "error: missing field `geometry_block` at line 1 column 121" },
        Case { R"({"version":2,"theme":"x","autosave":true})",
            "error: missing field `export_defaults` at line 1 column 41" },
        // The array form: the first four members required, the rest in order.
        Case { R"([2,"dark",false,[false,true,false,true],"/e"])",
            R"({"version":2,"theme":"dark","autosave":false,"export_defaults":{"page_numbers":false,"title_headers":true,"export_date":false,"geometry_block":true},"last_export_dir":"/e","update_on_exit":true,)" },
        Case { R"([2,"dark",false,[false,true,false]])",
            "error: invalid length 3, expected struct ExportDefaults with 4 elements at line 1 column 34" }));

// The argument of save_settings: keys met in byte order, so a bad value is
// reported before a missing key, and no positions.
class RecordsAppSettingsValue : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppSettingsValue, ReadsFromParsedValue)
{
    EXPECT_EQ(from_value(GetParam().input, app::read_settings_value, compact), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppSettingsValue,
    testing::Values(
        Case { R"({"version":2,"export_defaults":[true,true,false,false]})", "error: missing field `theme`" },
        Case { R"({"version":2,"autosave":true})", "error: missing field `theme`" },
        Case { with_minimal(R"("home_tile_size":168.0)"), "error: invalid type: floating point `168.0`, expected u32" },
        Case { R"({"version":2,"tray":null})", "error: invalid type: null, expected a boolean" },
        Case { R"({"version":2,"export_defaults":[true,true,false]})",
            "error: invalid length 3, expected struct ExportDefaults with 4 elements" },
        Case { R"([2,"mix",true])", "error: invalid length 3, expected struct Settings with 32 elements" },
        Case { R"("settings")", "error: invalid type: string \"settings\", expected struct Settings" }));

} // namespace
