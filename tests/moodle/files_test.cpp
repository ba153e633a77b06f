// Files from the Moodle site: download names, the download road's test and
// import, page transfers (chunks, strict Base64, kinds, limits) and the
// records the front end gets.

#include "moodle_fixture.h"
#include "records/json/reader.h"
#include "records/text/base64.h"
#include "src/moodle/channel.h"
#include "src/moodle/downloads.h"
#include "src/moodle/messages.h"
#include "src/moodle/transfers.h"

namespace tn::moodle {
namespace {

constexpr auto kPage = "https://moodle.university.example/course/view.php?id=3";

// LOCALAPPDATA points into the test folder, so the download cache is created under folder/local.
// transfer_slot is cleared before and after each test so that a half-finished page transfer cannot
// carry over into the next one.
class MoodleFiles : public MoodleTest {
protected:
    void SetUp() override
    {
        MoodleTest::SetUp();
        setenv("LOCALAPPDATA", (folder / "local").c_str(), 1);
        transfer_slot().reset();
    }
    void TearDown() override
    {
        transfer_slot().reset();
        MoodleTest::TearDown();
    }
    void post(const std::string& body)
    {
        std::string text = R"({"tessarine":"moodle","ack":1,)" + body + "}";
        ASSERT_EQ(moodle_handle_message(text, kPage), 1u) << text.substr(0, 80);
    }
    // Sends the bytes as a page transfer in chunks of `chunk` characters.
    void transfer(const std::string& bytes, const std::string& begin = R"("name":"Slides.pdf")", size_t chunk = 200'000)
    {
        std::string b64 = text::base64_encode(bytes);
        post(R"("type":"pdf-begin",)" + begin);
        size_t count = 0;
        for (size_t at = 0; at < b64.size() || count == 0; at += chunk, ++count)
            post(R"("type":"pdf-chunk","i":)" + std::to_string(count) + R"(,"b64":")" + b64.substr(at, chunk) + "\"");
        post(R"("type":"pdf-end","count":)" + std::to_string(count));
    }
    // The one "moodle-download" since the last look, parsed.
    json::Value download()
    {
        std::vector<std::string> events = app.take();
        EXPECT_EQ(events.size(), 1u);
        // The first 16 characters are "moodle-download " and are dropped before parsing. A missing
        // or different event yields an empty value after the size check has failed.
        if (events.size() != 1 || !events[0].starts_with("moodle-download "))
            return json::Value();
        return json::parse(events[0].substr(16)).value();
    }
    static std::string flags(const json::Value& event)
    {
        return std::string(event.find("insert")->as_bool() ? "insert" : "insert=false")
            + (event.find("source")->as_bool() ? " source" : " source=false")
            + " token=" + std::to_string(event.find("token")->as_unsigned());
    }
    static std::string message_of(const json::Value& event)
    {
        const json::Value* message = event.find("message");
        return message ? message->as_string() : "<none>";
    }
};

TEST(MoodleDownloadNames, AreCleanedAsTheSiteFilesNeed)
{
    // Names keep only their last path part, and "con" and "COM1" gain a leading underscore while
    // "com0" does not. Leading spaces and dots are dropped and each control character becomes "_".
    // A name of 80 characters with ".pdf" stays whole, while longer ones are cut to 70 characters
    // before ".pdf". Letters such as "Ü" pass through and only the extension is lower-cased.
    const std::pair<std::string, std::string> cases[] = {
        { "", "download.pdf" },
        { "Slides.PDF", "Slides.pdf" },
        { "report..pdf", "report.pdf" },
        { "a:b?.pdf", "a_b_.pdf" },
        { "con.pdf", "_con.pdf" },
        { "COM1.PDF", "_COM1.pdf" },
        { "com0.pdf", "com0.pdf" },
        { "Lecture 3 .pdf", "Lecture 3 .pdf" },
        { "d/x\\y.pdf", "y.pdf" },
        { "folder/", "download.pdf" },
        { "notes", "notes.pdf" },
        { " ..x\u0085\x01.pdf", "x__.pdf" },
        { std::string(100, 'a') + ".pdf", std::string(70, 'a') + ".pdf" },
        { std::string(76, 'a') + ".pdf", std::string(76, 'a') + ".pdf" },
        { std::string(70, 'x') + "äöüßéèêë.pdf", std::string(70, 'x') + ".pdf" },
        { "Übung ÄÖ.PDF", "Übung ÄÖ.pdf" },
    };
    for (const auto& [proposed, cleaned] : cases)
        EXPECT_EQ(clean_download_name(proposed), cleaned) << proposed;
}

TEST_F(MoodleFiles, DownloadsAreTakenByTypeOrNameAndNumberedInTheCache)
{
    uint64_t first = download_counter().load();
    // The MIME type alone is enough to save a download. Each saved file is prefixed with the next
    // download_counter value, so successive saves get first, first + 1 and first + 2.
    auto choice = moodle_download_starting({ "application/pdf", "", "https://moodle.university.example/f" });
    ASSERT_EQ(choice.kind, platform::DownloadChoice::Kind::Save);
    std::filesystem::path cache = folder / "local" / "Tessarine" / "cache" / "downloads";
    EXPECT_EQ(choice.destination, cache / (std::to_string(first) + "-download.pdf"));
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    auto second = moodle_download_starting({ "application/octet-stream", "Slides.PDF", "" });
    EXPECT_EQ(second.destination, cache / (std::to_string(first + 1) + "-Slides.pdf"));
    EXPECT_EQ(
        moodle_download_starting({ "application/zip", "Notes.zip", "" }).kind, platform::DownloadChoice::Kind::Leave);
    // A text/html download is saved only when its name ends in ".pdf", so "pdf" without the dot is
    // left alone. ".PDF" alone becomes "PDF.pdf".
    EXPECT_EQ(moodle_download_starting({ "text/html", "pdf", "" }).kind, platform::DownloadChoice::Kind::Leave);
    EXPECT_EQ(moodle_download_starting({ "text/html", ".PDF", "" }).destination.filename(),
        std::to_string(first + 2) + "-PDF.pdf");
    EXPECT_TRUE(app.take().empty()) << "only the end is reported";
}

TEST_F(MoodleFiles, AFinishedDownloadIsTestedImportedAndDeleted)
{
    std::filesystem::create_directories(folder / "dl");
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / "dl" / name, std::ios::binary) << bytes;
        return folder / "dl" / name;
    };
    std::filesystem::path pdf = write("0-a.pdf", "%PDF-1.4 body");
    // "%PDF-1.4 body" is 13 bytes. The imported file gets a key ending in ".pdf", and the
    // downloaded copy is deleted after import.
    MoodleDownload done = import_download(pdf, "a.pdf");
    EXPECT_TRUE(done.completed);
    EXPECT_EQ(done.mime, "application/pdf");
    EXPECT_EQ(done.size, 13u);
    EXPECT_TRUE(done.key.ends_with(".pdf")) << done.key;
    EXPECT_FALSE(std::filesystem::exists(pdf));

    // Bytes that do not start with "%PDF", including the short "%PD" and an empty file, are
    // refused, and the file is still deleted.
    for (std::string bytes : { "<!DOCTYPE html>", "%PD", "" }) {
        std::filesystem::path page = write("1-b.pdf", bytes);
        MoodleDownload refused = import_download(page, "b.pdf");
        EXPECT_EQ(refused.message, "The download was not a PDF.") << bytes;
        EXPECT_FALSE(refused.completed);
        EXPECT_FALSE(std::filesystem::exists(page));
    }
    // "%PDF" plus kMaxDownloadBytes - 3 bytes makes kMaxDownloadBytes + 1 in all, which is one
    // byte over the limit.
    std::filesystem::path large = write("2-c.pdf", "%PDF" + std::string(kMaxDownloadBytes - 3, 'x'));
    EXPECT_EQ(import_download(large, "c.pdf").message, "file-too-large");
    EXPECT_FALSE(std::filesystem::exists(large));

    std::filesystem::path gone = write("3-d.pdf", "%PDF");
    // A failed download deletes its file and reports the failure to the front end without
    // importing anything.
    moodle_download_finished(platform::DownloadEnd::Failed, gone, "d.pdf");
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_EQ(message_of(download()), "The download did not finish.");
}

TEST_F(MoodleFiles, ChunksInOrderMakeOneStoredFile)
{
    std::string pdf = "%PDF-1.7\n" + std::string(1000, 'p');
    // With 400-character chunks the data arrives in several pieces. The stored name is trimmed,
    // and insert and token are carried from pdf-begin into the result.
    transfer(pdf, R"("name":" Week 3.pdf ","insert":true,"token":7)", 400);
    json::Value event = download();
    EXPECT_EQ(event.find("state")->as_string(), "completed");
    EXPECT_EQ(event.find("name")->as_string(), "Week 3.pdf");
    EXPECT_EQ(event.find("mime")->as_string(), "application/pdf");
    EXPECT_EQ(event.find("size")->as_unsigned(), pdf.size());
    EXPECT_EQ(flags(event), "insert source=false token=7");
}

TEST_F(MoodleFiles, TransferFailuresKeepTheirNameAndToken)
{
    std::string jpeg = text::base64_encode("\xFF\xD8\xFF");
    struct Case {
        std::vector<std::string> messages;
        std::string message;
    };
    const std::string begin = R"("type":"pdf-begin","name":"x","insert":true,"token":7)";
    // A skipped index, a chunk containing a newline, or an end count that does not match the
    // chunks sent is reported as an interrupted PDF transfer. Base64 without its padding, or with
    // an ending the strict decoder refuses, is reported as an interrupted file transfer. Data that
    // begins as HTML, no chunks at all, or only empty data cannot be added. Every failure sets
    // insert to false but keeps the token.
    const Case cases[] = {
        { { begin, R"("type":"pdf-chunk","i":0,"b64":"JVBE")", R"("type":"pdf-chunk","i":2,"b64":"Rg==")",
              R"("type":"pdf-end")" },
            "The PDF transfer was interrupted." },
        { { begin, R"("type":"pdf-chunk","i":0,"b64":"JVBE\nRg==")", R"("type":"pdf-chunk","i":1,"b64":"")",
              R"("type":"pdf-end","count":2)" },
            "The PDF transfer was interrupted." },
        { { begin, R"("type":"pdf-chunk","i":0,"b64":"JVBERg==")", R"("type":"pdf-end","count":2)" },
            "The PDF transfer was interrupted." },
        { { begin, R"("type":"pdf-chunk","i":0,"b64":"JVBERg")", R"("type":"pdf-end","count":1)" },
            "The file transfer was interrupted." },
        { { begin, R"("type":"pdf-chunk","i":0,"b64":"JVBERh==")", R"("type":"pdf-end")" },
            "The file transfer was interrupted." },
        { { begin, R"("type":"pdf-chunk","i":0,"b64":")" + text::base64_encode("<html>%PDF") + "\"",
              R"("type":"pdf-end")" },
            "That file can't be added to a note." },
        { { begin, R"("type":"pdf-end","count":0)" }, "That file can't be added to a note." },
        { { begin, R"("type":"pdf-chunk","i":0,"b64":"")", R"("type":"pdf-end")" },
            "That file can't be added to a note." },
    };
    for (const Case& c : cases) {
        for (const std::string& m : c.messages)
            post(m);
        json::Value event = download();
        EXPECT_EQ(message_of(event), c.message) << c.messages[1];
        EXPECT_EQ(flags(event), "insert=false source=false token=7");
    }
    // The kind comes from the bytes and not from the name, so JPEG bytes sent as "Slides.pdf" are
    // stored with a ".jpg" key.
    transfer("\xFF\xD8\xFF");
    EXPECT_TRUE(download().find("key")->as_string().ends_with(".jpg"));
    // Longer than a page message may be: only another caller could hand it over.
    PdfTransfer long_one;
    // A chunk longer than kMaxChunkBytes puts the transfer into error. The valid chunk after it is
    // refused too, so next_index stays 0 and no data is kept.
    json::Object chunk = json::Object::from_members(
        { { "i", json::Value(0) }, { "b64", json::Value(std::string(kMaxChunkBytes + 4, 'A')) } });
    append_pdf_chunk(long_one, json::Value(chunk));
    chunk.set("i", json::Value(1));
    chunk.set("b64", json::Value(jpeg));
    append_pdf_chunk(long_one, json::Value(chunk));
    EXPECT_EQ(std::tuple(long_one.error.value_or(""), long_one.next_index, long_one.data),
        std::tuple(std::string("The PDF transfer was interrupted."), 0u, std::string()));
}

TEST_F(MoodleFiles, FileKindsAreToldByTheirFirstBytes)
{
    auto at = [](size_t offset) {
        std::string bytes(2000, 'x');
        bytes.replace(offset, 4, "%PDF");
        return bytes;
    };
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        { at(1020), "pdf" },
        { at(1021), std::nullopt },
        { "<HTML>" + at(100), std::nullopt },
        { std::string(513, ' ') + "<html>%PDF", "pdf" },
        { "\x89PNG", "png" },
        { "\xFF\xD8\xFF", "jpg" },
        { "\xFF\xD8", std::nullopt },
        { "GIF89a", "gif" },
        { "GIF88a", std::nullopt },
        { std::string("RIFF\0\0\0\0WEBP", 12), "webp" },
        { std::string("RIFF\0\0\0\0WEB", 11), std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [bytes, kind] : cases)
        EXPECT_EQ(transfer_kind(bytes), kind) << bytes.substr(0, 12);
}

TEST_F(MoodleFiles, TheDecodedFileIsLimitedTo40MiB)
{
    // Straight to the end: the chunks' road is the test above.
    auto finish = [](const std::string& bytes) {
        // This builds a transfer that has already received one chunk and finishes it with a count
        // of 1, skipping the chunk messages.
        PdfTransfer transfer;
        transfer.name = "big.pdf";
        transfer.data = text::base64_encode(bytes);
        transfer.next_index = 1;
        return finish_transfer(std::move(transfer), 1);
    };
    std::string pdf = "%PDF" + std::string(kMaxFileBytes - 4, 'x');
    MoodleDownload stored = finish(pdf);
    EXPECT_TRUE(stored.completed) << stored.message;
    EXPECT_EQ(stored.size, kMaxFileBytes);
    // One byte beyond kMaxFileBytes of decoded data is refused.
    pdf += 'x';
    EXPECT_EQ(finish(pdf).message, "That file is too large.");
}

TEST_F(MoodleFiles, PageErrorsAndAReplacedTransferAreReported)
{
    // A chunk or an end with no transfer begun is acknowledged and ignored.
    post(R"("type":"pdf-chunk","i":0,"b64":"JVBERg==")");
    post(R"("type":"pdf-end")");
    EXPECT_TRUE(app.take().empty()) << "no transfer: nothing to finish";
    post(R"("type":"pdf-begin","name":"first","token":3)");
    // A second pdf-begin drops the first transfer and reports it as interrupted, under the first
    // transfer's name and token.
    post(R"("type":"pdf-begin","name":"second","token":4)");
    json::Value dropped = download();
    EXPECT_EQ(dropped.find("name")->as_string(), "first");
    EXPECT_EQ(dropped.find("token")->as_unsigned(), 3u);
    EXPECT_EQ(message_of(dropped), "The PDF transfer was interrupted.");
    // pdf-error reports with only its token and drops the transfer, so the later end finds nothing
    // to finish.
    post(R"("type":"pdf-error","token":4)");
    json::Value error = download();
    EXPECT_EQ(json::write_compact(error),
        R"({"insert":false,"key":"","message":"Could not save the PDF","mime":"","name":"","size":0,"source":false,"state":"error","token":4})");
    post(R"("type":"pdf-end","count":0)");
    EXPECT_TRUE(app.take().empty()) << "the error dropped the transfer";
}

TEST(MoodleClipText, ControlCharactersCountTowardTheLimit)
{
    // The control character takes one of the 3 places before it is removed, which leaves only
    // "ab". Non-breaking, next-line and ideographic spaces are stripped like ordinary ones, and
    // the limit counts characters, not bytes.
    EXPECT_EQ(clip_text("\u0001abc ", 3), "ab");
    EXPECT_EQ(clip_text("\u00a0 x\u0085y \u3000", 100), "xy");
    EXPECT_EQ(clip_text("äöü", 2), "äö");
}

} // namespace
} // namespace tn::moodle
