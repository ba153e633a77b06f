// UI state: reading defaults against the default notebook entry, cameras as
// exact triples written as floats, and the sorted camera map.

#include "support.h"

#include "records/app/ui_state.h"

#include <gtest/gtest.h>

namespace {

using namespace tn;
using app_test::from_value;
using app_test::outcome;

TEST(RecordsAppUiState, AbsentKeysTakeReadingDefaults)
{
    auto state = app::read_ui_state(R"({"version":1,"notebooks":{"/n":{}}})");
    ASSERT_TRUE(state.is_ok()) << state.error().text();
    EXPECT_EQ(state->window, app::WindowState {});
    ASSERT_EQ(state->notebooks.size(), 1u);
    EXPECT_EQ(app::write_notebook_ui_state_compact(state->notebooks.at("/n")),
        R"({"sort":"name","sidebar_width":220,"sidebar_collapsed":false})");
    EXPECT_EQ(app::write_ui_state_pretty(*state),
        "{\n  \"version\": 1,\n  \"window\": {\n    \"x\": 0,\n    \"y\": 0,\n    \"w\": 0,\n    \"h\": 0,\n    "
        "\"maximized\": false\n  },\n"
        "  \"notebooks\": {\n    \"/n\": {\n      \"sort\": \"name\",\n      \"sidebar_width\": 220,\n      "
        "\"sidebar_collapsed\": false\n    }\n  }\n}");
}

TEST(RecordsAppUiState, DefaultsForNewStateAndNewEntry)
{
    EXPECT_EQ(app::write_notebook_ui_state_compact(app::default_notebook_entry()),
        R"({"sort":"","sidebar_width":0,"sidebar_collapsed":false})");
    EXPECT_TRUE(app::write_ui_state_pretty(app::default_ui_state())
                    .ends_with("\"maximized\": false\n  },\n  \"notebooks\": {}\n}"));
    auto zero = app::read_ui_state(R"({"version":0})");
    ASSERT_TRUE(zero.is_ok());
    EXPECT_EQ(zero->version, 1u);
    EXPECT_EQ(*zero, app::default_ui_state());
}

struct Case {
    const char* input;
    const char* expected;
};

std::string notebook_compact(const app::NotebookUiState& state)
{
    return app::write_notebook_ui_state_compact(state);
}
std::string window_compact(const app::WindowState& window)
{
    return app::write_window_state_compact(window);
}
std::string camera_text(const app::Camera& camera)
{
    app::NotebookUiState holder;
    holder.cams["k"] = camera;
    return app::write_notebook_ui_state_compact(holder);
}

class RecordsAppNotebookUi : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppNotebookUi, ReadsArgument)
{
    EXPECT_EQ(from_value(GetParam().input, app::read_notebook_ui_state_value, notebook_compact), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppNotebookUi,
    testing::Values(
        Case { R"({"cams":{"b":[1,2,3],"a":[10,-20.5,1],"c":[0,0,0.5]},"last_note":null,"front_end_only":1})",
            R"({"sort":"name","sidebar_width":220,"sidebar_collapsed":false,"cams":{"a":[10.0,-20.5,1.0],"b":[1.0,2.0,3.0],"c":[0.0,0.0,0.5]}})" },
        Case {
            R"({"sort":"  name_desc ","sidebar_width":300,"sidebar_collapsed":true,"last_note":"n1","last_export_dir":"/x"})",
            R"({"sort":"  name_desc ","sidebar_width":300,"sidebar_collapsed":true,"last_note":"n1","last_export_dir":"/x"})" },
        Case { "[]", R"({"sort":"name","sidebar_width":220,"sidebar_collapsed":false})" },
        Case { R"(["created",10])", R"({"sort":"created","sidebar_width":10,"sidebar_collapsed":false})" },
        Case { R"({"cams":null})", "error: invalid type: null, expected a map" },
        Case { R"({"cams":{"a":[1,2]}})", "error: invalid length 2, expected an array of length 3" },
        Case { R"({"cams":{"a":[1,2,3,4]}})", "error: invalid length 4, expected fewer elements in array" },
        Case { R"({"cams":{"a":[1,"2",3]}})", "error: invalid type: string \"2\", expected f64" },
        Case { R"({"sidebar_width":220.0})", "error: invalid type: floating point `220.0`, expected u32" },
        Case { R"({"sort":null})", "error: invalid type: null, expected a string" },
        Case { "[1,2,3,4,5,6,7]", "error: invalid type: integer `1`, expected a string" },
        Case { R"(["name",1,false,null,{},null,7])", "error: invalid length 7, expected fewer elements in array" }));

class RecordsAppWindowAndCamera : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppWindowAndCamera, ReadsArgument)
{
    std::string input = GetParam().input;
    std::string got = input.rfind("cam:", 0) == 0 ? from_value(input.substr(4), app::read_camera_value, camera_text)
                                                  : from_value(input, app::read_window_state_value, window_compact);
    EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppWindowAndCamera,
    testing::Values(Case { R"({"x":-1920,"y":-8,"w":1280,"h":800,"maximized":true})",
                        R"({"x":-1920,"y":-8,"w":1280,"h":800,"maximized":true})" },
        Case { "[1,2,3,4,false]", R"({"x":1,"y":2,"w":3,"h":4,"maximized":false})" },
        Case { "[1,2,3,4]", "error: invalid length 4, expected struct WindowState with 5 elements" },
        Case { R"({"x":0,"y":0,"w":-1,"h":0,"maximized":false})", "error: invalid value: integer `-1`, expected u32" },
        Case { R"({"x":1.5,"y":0,"w":0,"h":0,"maximized":false})",
            "error: invalid type: floating point `1.5`, expected i32" },
        Case { R"({"x":2147483648,"y":0,"w":0,"h":0,"maximized":false})",
            "error: invalid value: integer `2147483648`, expected i32" },
        Case { R"({"x":0,"y":0,"w":0,"h":0})", "error: missing field `maximized`" },
        Case { "cam:[10,-20.5,1]",
            R"({"sort":"name","sidebar_width":220,"sidebar_collapsed":false,"cams":{"k":[10.0,-20.5,1.0]}})" },
        Case { "cam:[1,2]", "error: invalid length 2, expected an array of length 3" },
        Case { "cam:{\"x\":1}", "error: invalid type: map, expected an array of length 3" }));

class RecordsAppUiStateFile : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppUiStateFile, ReadsFileText)
{
    EXPECT_EQ(outcome(app::read_ui_state(GetParam().input), app::write_ui_state_pretty), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppUiStateFile,
    testing::Values(Case { R"({"version":1,"window":null})",
                        "error: invalid type: null, expected struct WindowState at line 1 column 26" },
        Case { R"({"version":1,"notebooks":null})", "error: invalid type: null, expected a map at line 1 column 29" },
        Case { "[]", "error: invalid length 0, expected struct UiState with 3 elements at line 1 column 2" },
        Case { R"({"window":{"x":0,"y":0,"w":0,"h":0,"maximized":false}})",
            "error: missing field `version` at line 1 column 54" },
        Case { R"({"version":1,"version":1})", "error: duplicate field `version` at line 1 column 23" }));

} // namespace
