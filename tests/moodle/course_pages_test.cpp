// The readers of course data and the messages about courses, tabs, pictures
// of PDFs to come and drags, as the front end receives them.

#include "moodle_fixture.h"
#include "records/json/reader.h"
#include "records/json/writer.h"
#include "src/moodle/channel.h"
#include "src/moodle/course_pages.h"
#include "src/moodle/drag.h"

namespace tn::moodle {
namespace {

constexpr auto kPage = "https://moodle.university.example/course/view.php?id=3";

// This parses a test JSON text and records a test failure when it is invalid. It then returns an
// empty value so that the test goes on to its own checks.
json::Value parsed(const std::string& text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value) << text;
    return value ? value.release_value() : json::Value();
}

// The fullname is "Course " followed by the length of the id text, not its value, so id "7" gives
// "Course 1". Any `more` text must begin with a comma.
std::string course(const std::string& id, const std::string& more = "")
{
    return R"({"id":)" + id + R"(,"fullname":"Course )" + std::to_string(id.size()) + "\"" + more + "}";
}

TEST(MoodleCoursePages, CoursesAreBoundedCheckedAndGivenAnAddress)
{
    std::string list;
    // Of 450 courses only the first 400 are kept, so the last one kept has id 400.
    for (int i = 1; i <= 450; ++i)
        list += (list.empty() ? "" : ",") + course(std::to_string(i));
    json::Value answer = moodle_parse_courses(parsed(R"({"courses":[)" + list + "]}"));
    const json::Array& many = answer.find("courses")->as_array();
    ASSERT_EQ(many.size(), 400u);
    EXPECT_EQ(many.back().find("id")->as_unsigned(), 400u);

    // Ids 0, -5, 2.5, the string "12" and 9223372036854775808 (2^63) are dropped, as is id 8 with
    // a fullname that is blank once cleaned. Course 7's offsite viewurl is replaced by the site's
    // own view.php?id=7 address, and course 6's on-site address is kept with its query. A missing
    // shortname becomes "" and a missing current becomes false.
    std::string odd = "[" + course("0") + "," + course("-5") + "," + course("2.5") + "," + course("\"12\"") + ","
        + R"({"id":8,"fullname":" \u0001 "},)" + course("9223372036854775808") + ","
        + course("7", R"(,"viewurl":"https://outside.test/x","shortname":"C7","current":true)") + ","
        + course("6", R"(,"viewurl":"https://moodle.university.example/course/view.php?id=6&x=1")") + "]";
    json::Value courses = moodle_parse_courses(parsed(R"({"courses":)" + odd + "}"));
    EXPECT_EQ(json::write_compact(courses),
        R"({"courses":[)"
        R"({"current":true,"fullname":"Course 1","id":7,"shortname":"C7","viewurl":"https://moodle.university.example/course/view.php?id=7"},)"
        R"({"current":false,"fullname":"Course 1","id":6,"shortname":"","viewurl":"https://moodle.university.example/course/view.php?id=6&x=1"}],"type":"courses"})");
    // A "courses" value that is not an array yields an empty list, not a failure.
    EXPECT_EQ(
        json::write_compact(moodle_parse_courses(parsed(R"({"courses":{}})"))), R"({"courses":[],"type":"courses"})");
}

TEST(MoodleCoursePages, SectionsAndItemsKeepOnlyCleanFields)
{
    std::string long_title(300, 't');
    // The 300-character title is clipped to 240 characters. Among the items, the offsite url is
    // blanked, "Mod-Resource!" keeps only its letters in lower case, the item with a blank name is
    // dropped, and the id 2.5 becomes 0. The bare 7 still counts as a section.
    json::Value content = moodle_parse_course(parsed(R"({"courseId":12,"sections":[)"
                                                     R"({"title":")"
        + long_title
        + R"(","items":[{"id":5,"name":"Slides","kind":"Mod-Resource!","url":"https://outside.test/f"},)"
          R"({"name":"\u0002 "},{"id":2.5,"name":"Sheet","url":"https://moodle.university.example/mod/x"}]},)"
          R"({"number":-1,"current":true},7,{"title":"Week 3"}]})"));
    const json::Array& sections = content.find("sections")->as_array();
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0].find("title")->as_string(), std::string(240, 't'));
    EXPECT_EQ(json::write_compact(*sections[0].find("items")),
        R"([{"id":5,"kind":"modresource","name":"Slides","url":""},)"
        R"({"id":0,"kind":"","name":"Sheet","url":"https://moodle.university.example/mod/x"}])");
    // A section without a number takes its position in the list, so the entries become 0, 2 and 3,
    // while the explicit -1 is kept.
    std::vector<int64_t> numbers;
    for (const json::Value& section : sections)
        numbers.push_back(static_cast<int64_t>(section.find("number")->as_number()));
    EXPECT_EQ(numbers, (std::vector<int64_t> { 0, -1, 2, 3 }));
    EXPECT_TRUE(sections[1].find("current")->as_bool());
    // A negative courseId is passed through, and sections that are not an array give an empty
    // list.
    EXPECT_EQ(json::write_compact(moodle_parse_course(parsed(R"({"courseId":-4,"sections":{"a":1}})"))),
        R"({"courseId":-4,"sections":[],"type":"content"})");
}

TEST(MoodleCoursePages, WeekConfidenceIsHighOnlyWhenSaidExactly)
{
    // Confidence is "high" only for that exact lower-case text, so "HIGH" becomes "low".
    EXPECT_EQ(json::write_compact(parse_week(parsed(R"({"title":"Week 3","confidence":"HIGH"})"))),
        R"({"confidence":"low","title":"Week 3","type":"week"})");
    json::Value week = parse_week(parsed(R"({"title":")" + std::string(300, 'w') + R"(","confidence":"high"})"));
    EXPECT_EQ(week.find("title")->as_string().size(), 240u);
    EXPECT_EQ(week.find("confidence")->as_string(), "high");
}

using MoodleMessages = MoodleTest;

TEST_F(MoodleMessages, EachTypeAnswersItsRecord)
{
    struct Case {
        std::string body;
        std::vector<std::string> events;
    };
    // A miscased type or a missing type is acknowledged but sends no event. An unknown tab name,
    // even one differing only in case, falls back to "lectures". For pdf-ghost, pages are held to
    // 1..400, with a fractional count becoming 1. An aspect of 9 or 0.1 is replaced by 1.294 while
    // 0.5 is kept, and a missing or negative token becomes 0. In content-error, a string courseId
    // becomes 0 and the message is trimmed of spaces and control characters.
    const Case cases[] = {
        { R"("type":"login-required")", { R"(moodle-msg {"type":"login-required"})" } },
        { R"("type":"Login-required")", {} },
        { R"("x":1)", {} },
        { R"("type":"custom-tab","tab":"Exercises")", { R"(moodle-msg {"tab":"lectures","type":"custom-tab"})" } },
        { R"("type":"custom-tab","tab":"exercises")", { R"(moodle-msg {"tab":"exercises","type":"custom-tab"})" } },
        { R"("type":"pdf-ghost","pages":0,"aspect":9)",
            { R"(moodle-msg {"aspect":1.294,"pages":1,"token":0,"type":"pdf-ghost"})" } },
        { R"("type":"pdf-ghost","pages":1000,"aspect":0.5,"token":3)",
            { R"(moodle-msg {"aspect":0.5,"pages":400,"token":3,"type":"pdf-ghost"})" } },
        { R"("type":"pdf-ghost","pages":2.5,"aspect":0.1,"token":-1)",
            { R"(moodle-msg {"aspect":1.294,"pages":1,"token":0,"type":"pdf-ghost"})" } },
        { R"("type":"content-error","courseId":"12","message":" gone\u0007 ")",
            { R"(moodle-msg {"courseId":0,"message":"gone","type":"content-error"})" } },
        { R"("type":"content-error","courseId":-5)",
            { R"(moodle-msg {"courseId":-5,"message":"","type":"content-error"})" } },
        { R"("type":"week","title":"W","confidence":"high")",
            { R"(moodle-msg {"confidence":"high","title":"W","type":"week"})" } },
        { R"("type":"file-drag-begin","url":"http://moodle.university.example/f.pdf","name":"f")", {} },
    };
    // The drag counter is read first because other tests also advance it, so the check compares
    // against this snapshot.
    uint64_t drags = drag_counter().load();
    for (const Case& c : cases) {
        std::string text = R"({"tessarine":"moodle","ack":4,)" + c.body + "}";
        EXPECT_EQ(moodle_handle_message(text, kPage), 4u) << c.body;
        EXPECT_EQ(app.take(), c.events) << c.body;
    }
    EXPECT_EQ(drag_counter().load(), drags) << "a plain http address starts no drag";
    // The same week message from an outside host, or from the Moodle host over plain http,
    // produces no event.
    moodle_handle_message(R"({"tessarine":"moodle","ack":4,"type":"week"})", "https://outside.test/");
    moodle_handle_message(R"({"tessarine":"moodle","ack":4,"type":"week"})", "http://moodle.university.example/");
    EXPECT_TRUE(app.take().empty()) << "course data only from the Moodle site's https pages";
}

TEST_F(MoodleMessages, AnAcceptedDragIsNumberedAndReportsWithoutAPointer)
{
    uint64_t drags = drag_counter().load();
    // The url's leading space is trimmed before the address is checked, so this drag is accepted
    // and numbered.
    std::string text
        = R"({"tessarine":"moodle","ack":5,"type":"file-drag-begin","url":" https://moodle.university.example/f.pdf","name":"F","cx":3.5})";
    EXPECT_EQ(moodle_handle_message(text, kPage), 5u);
    EXPECT_EQ(drag_counter().load(), drags + 1);
    // No pointer here: no position, and the drag thread ends at once without an end.
    EXPECT_EQ(app.take(),
        (std::vector<std::string> {
            R"(moodle-msg {"cx":3.5,"cy":null,"name":"F","type":"file-drag-begin","url":"https://moodle.university.example/f.pdf"})" }));
}

} // namespace
} // namespace tn::moodle
