/*
 * Tests the pure helpers that read model menus and switches from JSON the page returns: label
 * normalising and matching, the model picker's choice, toggle summaries, point reading and
 * option-group records. No views or clocks are involved; each test parses JSON literals and checks
 * the results.
 */
#include "src/chat_model/options.h"

#include "records/json/reader.h"
#include "records/json/writer.h"

#include <gtest/gtest.h>

namespace tn::chat_model {
namespace {

json::Value parse(const std::string& text)
{
    return json::parse(text).value();
}

TEST(Options, LabelsCompareByTheirNormalForm)
{
    // Labels are lowercased and trimmed, '-' and '/' become single spaces, '.' and '+' stay, and
    // non-ASCII letters are lowercased too.
    EXPECT_EQ(normalize_label("  Gemini-2.5 Pro / Fast  "), "gemini 2.5 pro fast");
    EXPECT_EQ(normalize_label("Opus 4+"), "opus 4+");
    EXPECT_EQ(normalize_label("ÉCLAIR Ⅻ ½"), "éclair ⅻ ½");
    EXPECT_TRUE(labels_match("Claude Sonnet", "claude-sonnet"));
    EXPECT_FALSE(labels_match("--", "//"));
    // Labels that normalise to nothing never match, even when equal.
    EXPECT_FALSE(labels_match("", ""));
    EXPECT_TRUE(find_menu_option(parse(R"([{"options":[{"label":"--"}]}])").as_array(), "//"));
    // A group whose options are not an array and an option whose label is not a string are
    // skipped.
    EXPECT_TRUE(
        find_menu_option(parse(R"([{"options":5},{"options":[{"label":7},{"label":"Pro"}]}])").as_array(), "pro"));
    EXPECT_FALSE(find_menu_option(parse(R"([{"options":[{"label":"Pro"}]}])").as_array(), "Flash"));
}

TEST(Options, TheModelPickerIsTheFirstCandidateScoredAboveThreeAsAnInteger)
{
    EXPECT_EQ(pick_model_candidate(parse(R"({"candidates":[{"score":3,"label":"a"},{"score":7,"label":"b"}]})")), "b");
    // 4.0 is not written as an integer, so "a" is passed over and "b" is chosen.
    EXPECT_EQ(
        pick_model_candidate(parse(R"({"candidates":[{"score":4.0,"label":"a"},{"score":4,"label":"b"}]})")), "b");
    // The first qualifying candidate has a non-string label, which gives no result instead of
    // moving on to "c".
    EXPECT_FALSE(pick_model_candidate(parse(R"({"candidates":[{"score":5,"label":1},{"score":6,"label":"c"}]})")));
    EXPECT_FALSE(pick_model_candidate(parse(R"({"candidates":{}})")));
}

TEST(Options, SwitchTextsNameTheCurrentChoice)
{
    json::Value two_on = parse(R"({"toggles":[{"label":"A","on":true},{"label":"B","on":true},{"label":"C"}]})");
    // With no current text, the labels of the toggles that are on are joined with " + "; an empty
    // string given as current text yields an empty result.
    EXPECT_EQ(toggle_labels_joined(std::nullopt, two_on), "A + B");
    EXPECT_EQ(toggle_labels_joined(std::string(), two_on), "");
    // A single toggle that is off reads as its label plus " off".
    EXPECT_EQ(toggle_labels_joined(std::nullopt, parse(R"({"toggles":[{"label":"A","on":false}]})")), "A off");
    EXPECT_EQ(toggle_labels_joined(std::nullopt, parse(R"({"toggles":[{"label":3,"on":false}]})")), "");
    EXPECT_EQ(toggle_labels_joined(std::nullopt, parse(R"({"toggles":[]})")), "");
    EXPECT_EQ(json_toggles(parse(R"({"toggles":7})")).size(), 0u);
    EXPECT_EQ(json_point(parse(R"({"x":1,"y":-2.5})")), std::make_pair(1.0, -2.5));
    EXPECT_FALSE(json_point(parse(R"({"x":"1","y":2})")));
}

TEST(Options, GroupRecordsGetDefaultTitlesByPosition)
{
    json::Array records = model_option_records(
        parse(R"([{"options":[{"label":"Fast","x":1}]},{"toggle":true,"options":[]},{"title":"","options":"no"}])"));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(json::write_compact(records[0]),
        R"({"options":[{"desc":null,"label":"Fast","selected":null}],"title":"Mode","toggle":false})");
    EXPECT_EQ(records[1].find("title")->as_string(), "Options");
    EXPECT_EQ(records[2].find("title")->as_string(), "Choose");
    EXPECT_TRUE(records[2].find("options")->as_array().empty());
}

} // namespace
} // namespace tn::chat_model
