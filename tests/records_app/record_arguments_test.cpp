// Every record argument the command catalogue names has a reader here, and
// the check reports that reader's reason without a position.

#include "support.h"

#include "records/app/record_arguments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace tn;

// Checks that every record type named in the command catalogue has a reader behind
// is_record_argument. It also checks that check_record_argument passes on the reader's own reason
// with no position attached, and names any record it does not know.
TEST(RecordsAppRecordArguments, EveryCatalogueRecordIsKnown)
{
    // The catalogue is found relative to TN_TEST_SOURCE_DIR, so moving either directory breaks
    // this path.
    std::ifstream in(std::string(TN_TEST_SOURCE_DIR) + "/../../src/commands/catalogue.json");
    ASSERT_TRUE(in) << "catalogue not found";
    std::stringstream text;
    text << in.rdbuf();
    std::string catalogue = text.str();
    std::set<std::string> names;
    // Captures the name after "record:", keeping an optional "[]", so list types such as
    // DetectedItem[] are checked as names in their own right.
    std::regex record_type("\"record:([A-Za-z]+(\\[\\])?)\"");
    for (auto it = std::sregex_iterator(catalogue.begin(), catalogue.end(), record_type); it != std::sregex_iterator();
         ++it)
        names.insert((*it)[1]);
    // Requiring at least 10 names keeps the test from passing vacuously when the regex matches
    // nothing.
    EXPECT_GE(names.size(), 10u);
    for (const auto& name : names)
        EXPECT_TRUE(app::is_record_argument(name)) << name;
}

TEST(RecordsAppRecordArguments, ReportsTheReadersReason)
{
    EXPECT_TRUE(app::check_record_argument("Bounds", app_test::parsed("[1,2,3,4]")).is_ok());
    EXPECT_EQ(app::check_record_argument("Camera", app_test::parsed("[1,2]")).error().text(),
        "invalid length 2, expected an array of length 3");
    EXPECT_EQ(app::check_record_argument("DetectedItem[]", app_test::parsed("[null]")).error().text(),
        "invalid type: null, expected struct DetectedItem");
    EXPECT_EQ(app::check_record_argument("NotePayload", app_test::parsed("{}")).error().text(), "missing field `path`");
    // An unknown name is refused with "unknown record" before its value is looked at.
    EXPECT_EQ(app::check_record_argument("Unheard", app_test::parsed("{}")).error().text(), "unknown record `Unheard`");
}

} // namespace
