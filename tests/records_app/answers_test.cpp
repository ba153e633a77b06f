// Answers and payloads: member order, which absent members are left out and
// which are written as null, and non-finite numbers written as null.

#include "support.h"

#include "records/app/answers.h"
#include "records/json/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace tn;

// Lists an object's member names as the parsed Value holds them, which is sorted order; unreadable
// or non-object text yields a single marker entry so the failing text shows in the comparison.
std::vector<std::string> keys_of(const std::string& object_text)
{
    std::vector<std::string> keys;
    auto value = json::parse(object_text);
    if (value.is_error() || !value->is_object())
        return { "unparsable: " + object_text };
    for (const auto& member : value->as_object())
        keys.push_back(member.first);
    return keys;
}

TEST(RecordsAppAnswers, SearchHits)
{
    // An absent notebook_path is written as null, while absent pdf_key and pdf_page are left out
    // entirely.
    app::SearchHit loose { "/a.note", "a", "a", std::nullopt, "s", 3, std::nullopt, std::nullopt };
    EXPECT_EQ(app::write_answer(loose),
        R"({"note_path":"/a.note","note_title":"a","notebook_name":"a","notebook_path":null,"snippet":"s","score":3})");
    app::SearchHit in_pdf { "/nb/b.note", "b", "nb", "/nb", "t", 1, "m1", 7 };
    // A vector answer is written as a JSON array of the same objects.
    EXPECT_EQ(app::write_answer(std::vector { in_pdf }),
        R"([{"note_path":"/nb/b.note","note_title":"b","notebook_name":"nb","notebook_path":"/nb","snippet":"t","score":1,"pdf_key":"m1","pdf_page":7}])");
}

TEST(RecordsAppAnswers, GitSyncStatus)
{
    // An absent "at" is null and empty conflicts is still written as []; inside a conflict an
    // absent "mine" is null too.
    app::GitSyncStatus off { "off", "", "", std::nullopt, {} };
    EXPECT_EQ(app::write_answer(off), R"({"state":"off","code":"","detail":"","at":null,"conflicts":[]})");
    app::GitSyncStatus conflicted { "conflict", "merge", "d", "2024-01-01T10:00:00+01:00",
        { { "/r/a.note", "a.note", std::nullopt, "t", true } } };
    EXPECT_EQ(app::write_answer(conflicted),
        R"({"state":"conflict","code":"merge","detail":"d","at":"2024-01-01T10:00:00+01:00","conflicts":[{"path":"/r/a.note","name":"a.note","mine":null,"theirs":"t","is_note":true}]})");
}

TEST(RecordsAppAnswers, PrintPagesAndPageBoxes)
{
    // A default PrintPage writes its eleven always-present members, with doubles ending in ".0".
    app::PrintPage bare;
    std::string text = app::write_answer(bare);
    EXPECT_EQ(text,
        R"({"x":0.0,"y":0.0,"w":0.0,"h":0.0,"scale":0.0,"ox":0.0,"oy":0.0,"clip":false,"titleBlock":0.0,"number":0,"total":0})");

    app::PrintPage full = bare;
    full.ids = std::vector<std::string> {};
    full.pdf_slots = std::vector<app::PdfSlot> { { 1, 2, 3, 4.5 } };
    full.title = "T";
    // Setting ids, pdf_slots and title adds three members, 14 in all, placed between clip and
    // titleBlock; slot numbers are written as floats, so 1 becomes 1.0.
    EXPECT_EQ(keys_of(app::write_answer(full)).size(), 14u);
    EXPECT_NE(app::write_answer(full).find(
                  R"("clip":false,"ids":[],"pdfSlots":[[1.0,2.0,3.0,4.5]],"title":"T","titleBlock")"),
        std::string::npos);

    app::PdfPageBox box;
    box.w = std::numeric_limits<double>::infinity();
    box.ids = std::vector<std::string> { "b", "a" };
    box.pdf_slots = std::vector<app::PdfSlot> {};
    // PdfPageBox uses the key pdf_slots where PrintPage uses pdfSlots, keeps ids in their given
    // order, writes a set but empty list as [] and writes an infinite w as null.
    EXPECT_EQ(app::write_answer(std::vector { box }),
        R"([{"x":0.0,"y":0.0,"w":null,"h":0.0,"scale":0.0,"ox":0.0,"oy":0.0,"clip":false,"ids":["b","a"],"pdf_slots":[]}])");
}

TEST(RecordsAppAnswers, NonFiniteNumbersAreNull)
{
    // The NaN x becomes null and whole doubles such as 10 are written 10.0, while px_w and px_h
    // stay integers.
    app::AreaShot shot { "/s.png", "UE5H", std::nan(""), -0.5, 10, 20, 100, 200, true };
    EXPECT_EQ(app::write_answer(shot),
        R"({"path":"/s.png","png_b64":"UE5H","x":null,"y":-0.5,"w":10.0,"h":20.0,"px_w":100,"px_h":200,"overview":true})");
    // A default AreaRenderResult has no shots and a null map_path.
    EXPECT_EQ(app::write_answer(app::AreaRenderResult {}), R"({"shots":[],"map_path":null})");
    EXPECT_EQ(app::write_answer(app::FontSpec { "f", -std::numeric_limits<double>::infinity() }),
        R"({"font":"f","size":null})");
}

TEST(RecordsAppAnswers, NotebookView)
{
    app::NotebookView view;
    view.path = "/nb";
    view.name = "nb";
    view.notes.push_back({ "/nb/a.note", "a", "", "2024-01-01T00:00:00.000Z", "2024-01-02T00:00:00.000Z", true });
    // The separator's empty second field is left out of its object, while the note's empty
    // display_title is written as ""; the three empty separator lists are still written.
    view.separators.name.push_back({ "a", "", "T" });
    EXPECT_EQ(app::write_answer(view),
        R"({"path":"/nb","name":"nb","description":null,"cover_png_base64":null,)"
        R"("notes":[{"path":"/nb/a.note","title":"a","display_title":"","created":"2024-01-01T00:00:00.000Z","modified":"2024-01-02T00:00:00.000Z","empty_named":true}],)"
        R"("separators":{"name":[{"after":"a","title":"T"}],"name_desc":[],"created":[],"created_desc":[]}})");
    // The url member is left out until set, and then comes last.
    view.gemini_notebook_url = "u";
    EXPECT_TRUE(app::write_answer(view).ends_with(R"("created_desc":[]},"gemini_notebook_url":"u"})"));
}

TEST(RecordsAppAnswers, SmallAnswersKeepTheirOrder)
{
    // Without disk_stamp and changed_on_disk_copy both members are left out; with them they follow
    // modified, and modified_ns is written as a string.
    EXPECT_EQ(app::write_answer(app::NoteCreated { "/a.note", "a", false, "c", "m", std::nullopt, std::nullopt }),
        R"({"path":"/a.note","title":"a","empty_named":false,"created":"c","modified":"m"})");
    EXPECT_EQ(app::write_answer(app::NoteCreated {
                  "/a.note", "a", false, "c", "m", note::DiskStamp { 12, "345", "ab" }, "/a (changed on disk).note" }),
        R"({"path":"/a.note","title":"a","empty_named":false,"created":"c","modified":"m",)"
        R"("disk_stamp":{"size":12,"modified_ns":"345","sha256":"ab"},"changed_on_disk_copy":"/a (changed on disk).note"})");
    EXPECT_EQ(
        app::write_answer(app::NewNoteResult { "/a.note", std::nullopt }), R"({"path":"/a.note","notebook":null})");
    EXPECT_EQ(app::write_answer(app::GnbUploadResult { 1, 2, 3, std::nullopt, false }),
        R"({"uploaded":1,"replaced":2,"skipped":3,"notice":null,"cancelled":false})");
    EXPECT_EQ(app::write_answer(app::AttachResult { { "a.pdf" }, true, true, false, std::nullopt }),
        R"({"files":["a.pdf"],"found_box":true,"attached":true,"sent":false})");
    // The largest 64-bit id is written exactly, not as a float.
    EXPECT_EQ(
        app::write_answer(app::QuickEvent { 18446744073709551615ull, "t", false, std::nullopt, "u", std::nullopt }),
        R"({"id":18446744073709551615,"text":"t","done":false,"error":null,"url":"u","thinking":null})");
    EXPECT_EQ(app::write_answer(app::DetectProgress { 5, 1, "/p" }), R"({"walked":5,"found":1,"path":"/p"})");
    EXPECT_EQ(app::write_answer(std::vector { app::DetectedItem { "note", "/n", "n", true } }),
        R"([{"kind":"note","path":"/n","name":"n","ignored":true}])");
    // A std::map answer writes its keys in the map's order.
    std::map<std::string, std::vector<app::RecentNote>> recent { { "/nb", { { "/nb/x.note", "x", 1700000000123 } } },
        { "/old.note", { { "/old.note", "old", 0 } } } };
    EXPECT_EQ(app::write_answer(recent),
        R"({"/nb":[{"path":"/nb/x.note","title":"x","modified":1700000000123}],"/old.note":[{"path":"/old.note","title":"old","modified":0}]})");
    // An empty vector is written as [].
    EXPECT_EQ(app::write_answer(std::vector<app::PathKind> {}), "[]");
}

TEST(RecordsAppAnswers, PrintJobCarriesTheCompactDocument)
{
    // The job embeds the payload with camelCase "emptyNamed", its document in the same compact
    // form write_note_document_compact gives, and its media; the integer margin 38 is written
    // 38.0.
    auto content = note::new_note_document();
    app::PrintJob job;
    job.payload.path = "/a.note";
    job.payload.doc = content.document;
    job.payload.media["k"] = note::MediaInfo { "image/png", 3 };
    job.sheet = { 793.7, 1122.5, 38 };
    std::string text = app::write_answer(job);
    std::string doc = note::write_note_document_compact(content.document);
    EXPECT_NE(
        text.find(R"("emptyNamed":false,"created":"","modified":"","doc":)" + doc
            + R"(,"media":{"k":{"mime":"image/png","size":3}}},"sheet":{"w":793.7,"h":1122.5,"margin":38.0},"pages":[]})"),
        std::string::npos)
        << text;
    // keys_of sorts, so this checks that exactly payload, sheet and pages are present, not their
    // order.
    EXPECT_EQ(keys_of(text), (std::vector<std::string> { "pages", "payload", "sheet" }));
}

} // namespace
