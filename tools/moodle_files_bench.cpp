// tn-moodle-files-bench: the two heavy steps of files from the Moodle site,
// on 40 MiB in a private temporary folder: the time from the last chunk of a
// page transfer to its "moodle-download" record (joining, decoding, testing
// and storing), and the import of a finished 40 MiB download (test, hash,
// copy into the media store, deletion).

#include "records/text/base64.h"
#include "src/moodle/channel.h"
#include "src/moodle/downloads.h"
#include "src/moodle/session.h"
#include "src/moodle/transfers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// This AppHandle keeps the time and outcome of the latest "moodle-download" event and ignores
// every other event. Its window, tray and exit calls do nothing.
class TimingApp final : public tn::platform::AppHandle {
public:
    void emit(std::string_view event, const tn::json::Value& payload, tn::platform::EventTarget) override
    {
        if (event != "moodle-download")
            return;
        at = Clock::now();
        const tn::json::Value* state = payload.find("state");
        // The outcome counts as completed only if the payload's state is "completed"; a missing
        // state counts as an error.
        completed = state && state->as_string() == "completed";
    }
    void show_main_window() override { }
    void set_tray_visible(bool) override { }
    void request_exit(int) override { }
    std::string version() const override { return "bench"; }
    Clock::time_point at;
    bool completed = false;
};

double ms_since(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tn-moodle-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path root = pattern;
    setenv("LOCALAPPDATA", (root / "local").c_str(), 1);
    setenv("APPDATA", (root / "roaming").c_str(), 1);
    TimingApp app;
    // Events from the Moodle handlers reach TimingApp through the session; the pointer is cleared
    // again before the folder is removed.
    tn::moodle::session().app = &app;

    // This is 40 × 1024 × 1024 bytes. The file starts with a PDF header and is filled with
    // pseudo-random bytes, and reserve keeps the loop from reallocating.
    const size_t size = 41'943'040;
    std::string bytes = "%PDF-1.7\n";
    bytes.reserve(size);
    for (uint32_t x = 1; bytes.size() < size;) {
        x = x * 1664525u + 1013904223u;
        bytes += static_cast<char>(x >> 24);
    }
    // The Base64 text of 41,943,040 bytes is 55,924,056 characters. In slices of 200,000 that
    // gives 280 chunks, numbered 0 to 279, and pdf-end reports a count of 280.
    std::string b64 = tn::text::base64_encode(bytes);
    // The sender is a course page on the configured Moodle domain.
    const std::string sender = "https://" + tn::moodle::moodle_site().moodle_domain + "/course/view.php?id=1";
    auto post = [&](const std::string& body) {
        // Every message is wrapped with the tessarine, moodle and ack fields before the given
        // body.
        tn::moodle::moodle_handle_message(R"({"tessarine":"moodle","ack":1,)" + body + "}", sender);
    };
    post(R"("type":"pdf-begin","name":"Lecture.pdf","insert":true,"token":1)");
    size_t count = 0;
    Clock::time_point last_chunk;
    for (size_t at = 0; at < b64.size(); at += 200'000, ++count) {
        // The stamp is taken just before the final chunk is posted, so the printed span runs from
        // that moment to the event's arrival.
        if (at + 200'000 >= b64.size())
            last_chunk = Clock::now();
        post(R"("type":"pdf-chunk","i":)" + std::to_string(count) + R"(,"b64":")" + b64.substr(at, 200'000) + "\"");
    }
    post(R"("type":"pdf-end","count":)" + std::to_string(count));
    std::printf("transfer of 40 MiB (%zu chunks): last chunk to moodle-download %.1f ms (%s)\n", count,
        ms_since(last_chunk, app.at), app.completed ? "completed" : "error");

    auto decode_start = Clock::now();
    // The whole text is decoded again on its own to show decoding's share; the result is not used.
    auto decoded = tn::text::base64_decode_canonical(b64);
    std::printf("  of which decoding the Base64 text: %.1f ms\n", ms_since(decode_start, Clock::now()));
    (void)decoded;

    std::filesystem::path folder = root / "local" / "downloads";
    std::filesystem::create_directories(folder);
    // Index 9 is the first byte after the nine-character "%PDF-1.7\n" header, so the header stays
    // intact while the contents differ.
    bytes[9] ^= 0x55; // another file than the transfer's, so the store copies it
    std::filesystem::path target = folder / "0-Lecture.pdf";
    std::ofstream(target, std::ios::binary) << bytes;
    auto start = Clock::now();
    tn::moodle::MoodleDownload imported = tn::moodle::import_download(target, "Lecture.pdf");
    std::printf("import of a 40 MiB download: %.1f ms (%s)\n", ms_since(start, Clock::now()),
        imported.completed ? "completed" : imported.message.c_str());
    // The session's app pointer is reset before app goes out of scope.
    tn::moodle::session().app = nullptr;
    std::filesystem::remove_all(root);
    return 0;
}
