/*
 * Tests listing and downloading audio overviews against a scripted page in fake views. The fixture
 * opens a pane, answers page calls from a fixed item list, and points LOCALAPPDATA at a temporary
 * folder and the clock at a fake one. gnb_podcast_download drives the page and installs a download
 * handler on the pane. offer() then plays the engine offering a download, and land() writes the
 * bytes and reports the end. DownloadEvents records each gnb-download event with the thread that
 * sent it, so tests can wait for events and check where the import ran.
 */
#include "src/gnb_podcast/podcast.h"

#include "chat_model/fake_clock.h"
#include "gnotebook/scripted_page.h"
#include "src/gnb_podcast/downloads.h"
#include "src/media/media_registry.h"
#include "support/temp_folder.h"

#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace tn::gnb_podcast {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::parsed;

// Keeps each "gnb-download" with the thread that sent it.
class DownloadEvents final : public platform::AppHandle {
public:
    // The payload is serialized and forwarded, so both paths record events in the same way.
    void emit(std::string_view event, const json::Value& payload, platform::EventTarget target) override
    {
        emit_json(event, json::write_compact(payload), target);
    }
    void emit_json(std::string_view event, const std::string& text, platform::EventTarget) override
    {
        std::scoped_lock lock(m_mutex);
        // Only gnb-download events are kept, but waiters are woken on every event and recheck
        // their predicate.
        if (event == "gnb-download")
            m_events.push_back({ text, std::this_thread::get_id() });
        m_changed.notify_all();
    }
    void show_main_window() override { }
    void set_tray_visible(bool) override { }
    void request_exit(int) override { }
    std::string version() const override { return "0"; }

    struct Event {
        std::string json;
        std::thread::id thread;
    };
    // The next event, waiting up to 20 s for it.
    std::optional<Event> next()
    {
        // m_taken is a cursor, so each event is returned once and in order. nullopt means nothing
        // arrived within 20 s.
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, 20s, [&] { return m_taken < m_events.size(); }))
            return std::nullopt;
        return m_events[m_taken++];
    }
    size_t count()
    {
        std::scoped_lock lock(m_mutex);
        return m_events.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
    size_t m_taken = 0;
};

// The list holds five items: A and B are ready with a menu position, one untitled item is ready, C
// is not ready, and the last has a number as its title. The tests expect titles A, B, "" and C.
const char* const kItems = R"([{"title":"A","ready":true,"more":{"x":1,"y":1}},)"
                           R"({"title":"B","ready":true,"more":{"x":2,"y":2}},)"
                           R"({"title":"","ready":true,"more":null},)"
                           R"({"title":"C","ready":false,"more":null},{"title":7,"ready":true}])";

class GnbPodcast : public ::testing::Test {
protected:
    GnbPodcast()
    {
        // download_counter is reset so that the first saved file gets the prefix 0-.
        open_pane();
        m_fake.views->set_page(m_page.handler());
        download_counter().store(0);
        m_page.answer = [](const std::string& call) {
            // rfind with position 0 is a prefix test, so any tab(...) call gets this answer.
            if (call.rfind("tab(", 0) == 0)
                return parsed(R"({"ok":true,"x":null})");
            if (call == "audioItems()")
                return parsed(kItems);
            if (call == "closeDialog()")
                return parsed(R"({"ok":true})");
            if (call == "menuDownload()")
                return parsed(R"({"ok":true,"x":5,"y":5})");
            // Any other call gets an empty value.
            return json::Value();
        };
    }

    void open_pane()
    {
        (void)m_fake.views->create(testing::view_spec("ask-notebook", "https://notebooklm.google.com/notebook/nb1"));
    }

    // A download the pane's page starts: the handler's choice.
    platform::DownloadChoice offer(const std::string& mime, const std::string& name)
    {
        return m_fake.views->offer_download("ask-notebook", platform::DownloadOffer { mime, name, "https://x/y" });
    }

    // The engine writes the file where it was told and reports the end.
    static void land(const platform::DownloadChoice& choice, const std::string& bytes)
    {
        // The stream is a temporary, so the bytes are flushed and the file closed before on_end
        // runs.
        std::ofstream(choice.destination, std::ios::binary) << bytes;
        choice.on_end(platform::DownloadEnd::Finished);
    }

    size_t handler_installs()
    {
        size_t n = 0;
        // Each matching call adds a bool, which counts as 0 or 1.
        for (const std::string& call : m_fake.views->calls())
            n += call == "download handler ask-notebook";
        return n;
    }

    fs::path downloads() const { return m_folder.path() / "la" / "Tessarine" / "cache" / "downloads"; }

    testing::TempFolder m_folder;
    // Members are initialized in declaration order. m_folder must come before m_local, which uses
    // its path, and m_clock before m_use_clock.
    testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder.path() / "la").string() };
    testing::InstalledFakeViews m_fake;
    testing::ScriptedPage m_page;
    std::shared_ptr<testing::FakeClock> m_clock = std::make_shared<testing::FakeClock>();
    chat_model::ScopedClock m_use_clock { m_clock };
    DownloadEvents m_app;
};

TEST_F(GnbPodcast, ListsTitlesFinishedOnesAndTheFirstUnknown)
{
    EXPECT_EQ(gnb_audio_titles().value(), (std::vector<std::string> { "A", "B", "", "C" }));
    EXPECT_EQ(gnb_audio_ready().value(), (std::vector<std::string> { "A", "B" }));
    // The result is the first ready title that is not in the known set. Matching is
    // case-sensitive, so "a" and "b" do not hide A.
    EXPECT_EQ(gnb_podcast_ready({ "A" }).value(), std::optional<std::string>("B"));
    EXPECT_EQ(gnb_podcast_ready({}).value(), std::optional<std::string>("A"));
    // The untitled finished one is new too; with it known nothing is.
    EXPECT_EQ(gnb_podcast_ready({ "A", "B" }).value(), std::optional<std::string>(""));
    EXPECT_EQ(gnb_podcast_ready({ "A", "B", "" }).value(), std::nullopt);
    EXPECT_EQ(gnb_podcast_ready({ "a", "b", "" }).value(), std::optional<std::string>("A"));
}

TEST_F(GnbPodcast, DownloadOpensTheMenuOfThatTitleAndClicksDownload)
{
    ASSERT_TRUE(gnb_podcast_download(&m_app, "B"));
    auto calls = m_page.calls();
    // The last five calls are: close any dialog, list the items, click B's position (2,2 in
    // kItems), open its menu, and click the Download entry's position (5,5).
    std::vector<std::string> tail(calls.end() - 5, calls.end());
    EXPECT_EQ(tail,
        (std::vector<std::string> { "closeDialog()", "audioItems()", "click 2,2", "menuDownload()", "click 5,5" }));

    // Lowercase "b" matches no title, so the item is reported as no longer listed.
    auto missing = gnb_podcast_download(&m_app, "b");
    EXPECT_EQ(missing.error().text(), kNoLongerListed);
    EXPECT_EQ(gnb_podcast_download(&m_app, "C").error().text(), "the page did not answer");
}

TEST_F(GnbPodcast, AudioDownloadsAreNumberedImportedDeletedAndAnnounced)
{
    ASSERT_TRUE(gnb_podcast_download(&m_app, "A"));
    ASSERT_TRUE(gnb_podcast_download(&m_app, "A"));
    // The second download command does not install the handler again.
    EXPECT_EQ(handler_installs(), 1u);

    platform::DownloadChoice first = offer("audio/mp4", "");
    ASSERT_EQ(first.kind, platform::DownloadChoice::Kind::Save);
    // An empty suggested name becomes audio-overview.m4a, with the counter as prefix.
    EXPECT_EQ(first.destination, downloads() / "0-audio-overview.m4a");
    const std::string bytes = "....ftypM4A audio bytes";
    land(first, bytes);
    auto event = m_app.next();
    ASSERT_TRUE(event);
    // The import ran on a worker: the toolkit's thread (here, the test's) is free.
    EXPECT_NE(event->thread, std::this_thread::get_id());
    auto facts = media::store_media_bytes(bytes, "m4a").value();
    // size 23 is the length of bytes. The key and mime come from storing the same bytes, so they
    // match what the import stored.
    EXPECT_EQ(event->json,
        R"({"key":")" + facts.key + R"(","mime":")" + facts.mime
            + R"(","size":23,"name":"audio-overview.m4a","error":""})");
    // The downloaded file is deleted after the import.
    EXPECT_FALSE(fs::exists(first.destination));

    platform::DownloadChoice second = offer("application/octet-stream", "a:b?.m4a");
    // ':' and '?' become '_', and the counter has moved on to 1.
    EXPECT_EQ(second.destination, downloads() / "1-a_b_.m4a");
    second.on_end(platform::DownloadEnd::Failed);
    EXPECT_EQ(m_app.next()->json,
        R"({"key":"","mime":"","size":0,"name":"a:b?.m4a","error":"The download did not finish."})");

    // A PDF is left to the engine, and no event is added, so the count stays at 2.
    EXPECT_EQ(offer("application/pdf", "x.pdf").kind, platform::DownloadChoice::Kind::Leave);
    EXPECT_EQ(m_app.count(), 2u);

    platform::DownloadChoice big = offer("audio/mpeg", "big.mp3");
    {
        // The inner block closes the stream before the file is resized.
        std::ofstream(big.destination, std::ios::binary) << "";
    }
    // One byte over kMaxAudioBytes gives "file-too-large", and the file is deleted.
    fs::resize_file(big.destination, kMaxAudioBytes + 1);
    big.on_end(platform::DownloadEnd::Finished);
    EXPECT_EQ(m_app.next()->json, R"({"key":"","mime":"","size":0,"name":"big.mp3","error":"file-too-large"})");
    EXPECT_FALSE(fs::exists(big.destination));
}

TEST_F(GnbPodcast, ANewPaneGetsTheHandlerAgainAndOnlyThePaneCounts)
{
    ASSERT_TRUE(gnb_podcast_download(&m_app, "A"));
    ASSERT_TRUE(m_fake.views->close("ask-notebook"));
    open_pane();
    // Until the next download command the new pane's downloads are the engine's.
    EXPECT_EQ(offer("audio/mp4", "x.m4a").kind, platform::DownloadChoice::Kind::Leave);
    ASSERT_TRUE(gnb_podcast_download(&m_app, "A"));
    EXPECT_EQ(handler_installs(), 2u);
    EXPECT_EQ(offer("audio/mp4", "x.m4a").kind, platform::DownloadChoice::Kind::Save);

    (void)m_fake.views->create(testing::view_spec("ask-gemini", "https://gemini.google.com/app"));
    // A download from another pane is never taken.
    EXPECT_EQ(m_fake.views->offer_download("ask-gemini", platform::DownloadOffer { "audio/mp4", "y.m4a", "" }).kind,
        platform::DownloadChoice::Kind::Leave);
}

TEST(GnbDownloadChoice, AudioByTypeOrName)
{
    struct Case {
        const char* mime;
        const char* name;
        bool taken;
    };
    const Case cases[] {
        { "audio/mpeg", "", true },
        { "video/mp4", "x.bin", true },
        { "application/octet-stream", "Talk.M4A", true },
        { "", "x.opus", true },
        { "application/pdf", "x.pdf", false },
        { "text/html", "m4a", false },
    };
    // The expectations show that an audio or video type is enough, that an audio extension matches
    // whatever its case or the type, and that a bare "m4a" with no dot does not count as an
    // extension.
    for (const Case& c : cases)
        EXPECT_EQ(takes_download(c.mime, c.name), c.taken) << c.mime << " " << c.name;
}

} // namespace
} // namespace tn::gnb_podcast
