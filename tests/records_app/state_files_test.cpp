// The small state files and side records: required members, the array
// forms, which members are written and how, the upload record's older form,
// and a password that no printed form shows.

#include "support.h"

#include "records/app/state_files.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace tn;
using app_test::outcome;

struct Case {
    const char* record;
    const char* input;
    const char* expected;
};

// Reads `input` as the named record and writes it back in its file form.
std::string round_trip(std::string_view record, std::string_view input)
{
    if (record == "Ignored")
        return outcome(app::read_ignored(input), app::write_ignored_pretty);
    if (record == "UpdateLog")
        return outcome(app::read_update_log(input), app::write_update_log_pretty);
    if (record == "UpdateNote")
        return outcome(app::read_update_note(input), app::write_update_note_compact);
    if (record == "ChecklistDoc")
        return outcome(app::read_checklist(input), app::write_checklist_compact);
    if (record == "MailboxFile")
        return outcome(app::read_mailbox_file(input), app::write_mailbox_file_compact);
    if (record == "Stored")
        return outcome(app::read_stored(input), app::write_stored_pretty);
    if (record == "Manifest")
        return outcome(app::read_manifest(input), app::write_manifest_compact);
    if (record == "MoodleLogin")
        return outcome(
            app::read_moodle_login(input), [](const app::MoodleLogin& login) { return "user " + login.user; });
    if (record == "PresetManifest")
        return outcome(app::read_preset_manifest(input), [](const app::PresetManifest& preset) {
            return preset.id + " " + preset.thumbnail.value_or("(no thumbnail)") + " "
                + std::to_string(preset.notebooks.size()) + "+" + std::to_string(preset.folders.size());
        });
    return "unknown record";
}

class RecordsAppStateFiles : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppStateFiles, ReadsAndWritesBack)
{
    EXPECT_EQ(round_trip(GetParam().record, GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppStateFiles,
    testing::Values(
        Case { "Ignored", R"({"version":0,"paths":[],"extra":1})", "{\n  \"version\": 0,\n  \"paths\": []\n}" },
        Case { "Ignored", "[1,[\"/a\"]]", "{\n  \"version\": 1,\n  \"paths\": [\n    \"/a\"\n  ]\n}" },
        Case {
            "Ignored", "[1]", "error: invalid length 1, expected struct Ignored with 2 elements at line 1 column 3" },
        Case { "Ignored", R"({"version":1,"paths":null})",
            "error: invalid type: null, expected a sequence at line 1 column 25" },
        Case { "Ignored", R"({"version":1})", "error: missing field `paths` at line 1 column 13" },
        Case { "UpdateLog", "{}", "{\n  \"pending\": null,\n  \"history\": []\n}" },
        Case { "UpdateLog", R"({"pending":null,"history":[{"version":"1.2.0","notes":"n","date":"d"}]})",
            "{\n  \"pending\": null,\n  \"history\": [\n    {\n      \"version\": \"1.2.0\",\n      \"notes\": "
            "\"n\",\n      \"date\": \"d\"\n    }\n  ]\n}" },
        Case { "UpdateLog", R"({"history":[{"version":"1.2.0","notes":"n"}]})",
            "error: missing field `date` at line 1 column 43" },
        Case {
            "UpdateLog", R"({"history":null})", "error: invalid type: null, expected a sequence at line 1 column 15" },
        Case { "UpdateNote", R"(["1.3.28","n","2024"])", R"({"version":"1.3.28","notes":"n","date":"2024"})" },
        Case { "UpdateNote", R"(["1.3.28","n"])",
            "error: invalid length 2, expected struct UpdateNote with 3 elements at line 1 column 14" },
        Case { "ChecklistDoc",
            R"({"version":1,"items":[{"id":"a","text":"t","done":true,"note":false},["b","u",false,true]]})",
            R"({"version":1,"items":[{"id":"a","text":"t","done":true},{"id":"b","text":"u","done":false,"note":true}]})" },
        Case { "ChecklistDoc", R"({"version":1,"items":[{"id":"a","text":"t","done":true,"note":null}]})",
            "error: invalid type: null, expected a boolean at line 1 column 66" },
        Case { "ChecklistDoc", R"({"version":1,"items":[{"id":"a","text":"t"}]})",
            "error: missing field `done` at line 1 column 43" },
        Case { "ChecklistDoc", R"([1,[]])", R"({"version":1,"items":[]})" },
        Case { "MailboxFile", "{}", "error: missing field `id` at line 1 column 2" },
        Case { "MailboxFile", R"({"id":""})", R"({"id":""})" },
        Case { "MailboxFile", R"({"id":"x"} {})", "error: trailing characters at line 1 column 12" },
        Case { "Stored", "{}", "{\n  \"email\": \"\",\n  \"pending\": false\n}" },
        Case { "Stored", R"(["a@b.c",true])", "{\n  \"email\": \"a@b.c\",\n  \"pending\": true\n}" },
        Case { "Stored", R"({"email":null})", "error: invalid type: null, expected a string at line 1 column 13" },
        Case {
            "Stored", R"({"pending":false,"pending":true})", "error: duplicate field `pending` at line 1 column 27" },
        Case { "MoodleLogin", R"({"pass":"dummy-pass","user":"u"})", "user u" },
        Case { "MoodleLogin", R"({"user":"u"})", "error: missing field `pass` at line 1 column 12" },
        Case { "PresetManifest", R"({"id":"p","name":"P","root_default":"R","notebooks":["a/b"],"folders":[]})",
            "p (no thumbnail) 1+0" },
        Case { "PresetManifest", R"({"id":"p","name":"P","root_default":"R","thumbnail":"t.png","notebooks":[]})",
            "error: missing field `folders` at line 1 column 75" },
        // The older form is an array of texts; one that does not read in
        // either form reports the record's own error.
        Case { "Manifest", R"(["b","a","b"])", R"({"files":{},"legacy":["a","b"],"files_added":[]})" },
        Case { "Manifest", R"({"files_added":["z","y","z"]})", R"({"files":{},"legacy":[],"files_added":["y","z"]})" },
        Case { "Manifest", R"({"files":{"b":"2","a":"1","b":"3"}})",
            R"({"files":{"a":"1","b":"3"},"legacy":[],"files_added":[]})" },
        Case { "Manifest", R"([{"a":"1"},["x"]])", R"({"files":{"a":"1"},"legacy":["x"],"files_added":[]})" },
        Case { "Manifest", "5", "error: invalid type: integer `5`, expected struct Manifest at line 1 column 1" }));

TEST(RecordsAppStateFiles, UpdateAnswers)
{
    app::UpdateNote note { "1.3.0", "notes", "2024-05-01" };
    EXPECT_EQ(app::write_update_announcement(std::nullopt), "null");
    EXPECT_EQ(app::write_update_announcement(note), R"({"version":"1.3.0","notes":"notes","date":"2024-05-01"})");
    EXPECT_EQ(
        app::write_update_notes_compact({ note, note }).size(), 2 * app::write_update_note_compact(note).size() + 3);
}

TEST(RecordsAppStateFiles, ChecklistPrettyForm)
{
    app::ChecklistDoc doc { 1, { { "abc12345", "Buy \"milk\"", false, false } } };
    EXPECT_EQ(app::write_checklist_pretty(doc),
        "{\n  \"version\": 1,\n  \"items\": [\n    {\n      \"id\": \"abc12345\",\n      \"text\": \"Buy "
        "\\\"milk\\\"\",\n      \"done\": false\n    }\n  ]\n}");
    EXPECT_EQ(app::write_checklist_compact(app::ChecklistDoc {}), R"({"version":1,"items":[]})");
}

TEST(RecordsAppStateFiles, PasswordIsWrittenOnlyForTheProtectedStore)
{
    app::MoodleLogin login { "student", "dummy-not-a-secret" };
    EXPECT_EQ(app::write_moodle_login_compact(login), R"({"user":"student","pass":"dummy-not-a-secret"})");
    std::string printed = testing::PrintToString(login);
    EXPECT_EQ(printed.find("dummy-not-a-secret"), std::string::npos) << printed;
    EXPECT_NE(printed.find("student"), std::string::npos);
}

} // namespace
