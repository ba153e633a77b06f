/*
 * Decides for each download the notebook pane starts whether to take it as audio. A taken file is
 * saved under a numbered name in the cache's downloads folder and later imported into the media
 * store. gnb_download_starting chooses the kind and target and attaches an end callback.
 * download_ended then removes a failed file, or spawns the import on the runtime pool, where
 * import_download stores the file, deletes the cached copy and builds the event text. Every
 * outcome reaches listeners as a "gnb-download" event whose error field is empty on success.
 * install_download_handler remembers which pane creation already carries the handler.
 */
#include "src/gnb_podcast/downloads.h"

#include "records/json/writer.h"
#include "records/text/ascii.h"
#include "src/gnotebook/address.h"
#include "src/gnotebook/record.h"
#include "src/media/media_store.h"
#include "src/runtime/runtime.h"
#include "src/state/folders.h"

#include <mutex>
#include <optional>

namespace tn::gnb_podcast {

namespace fs = std::filesystem;

namespace {

void emit_download(platform::AppHandle* app, const std::string& event)
{
    // A null handle drops the event.
    if (app)
        app->emit_json("gnb-download", event, platform::EventTarget::Everywhere);
}

std::string failed(const std::string& name, const std::string& error)
{
    // Failure events carry an empty key and mime and a size of 0, so the name and the error text
    // are all a listener gets.
    return download_event("", "", 0, name, error);
}

std::string import_download(const fs::path& target, const std::string& name)
{
    // The size cap goes to the import, and any import error becomes a failure event with the full
    // chain text.
    auto stored = media::import_media_file(target, kMaxAudioBytes);
    std::error_code ignored;
    // The cached copy is removed whether or not the import worked.
    fs::remove(target, ignored);
    if (!stored)
        return failed(name, stored.error().chain_text());
    return download_event(stored.value().key, stored.value().mime, stored.value().size, name, "");
}

// A finished file is imported on the blocking pool: the toolkit's thread,
// which delivers the download's end, must not wait for up to 100 MiB.
void download_ended(
    platform::AppHandle* app, platform::DownloadEnd end, const fs::path& target, const std::string& name)
{
    // A failed transfer is cleaned up and reported at once, without using the pool.
    if (end == platform::DownloadEnd::Failed) {
        std::error_code ignored;
        fs::remove(target, ignored);
        emit_download(app, failed(name, "The download did not finish."));
        return;
    }
    // The second callback takes a failure text from the spawn. It also removes the file, so no
    // copy stays in the cache.
    runtime::Runtime::process().spawn([app, target, name] { emit_download(app, import_download(target, name)); },
        [app, target, name](std::string failure) {
            std::error_code ignored;
            fs::remove(target, ignored);
            emit_download(app, failed(name, failure));
        });
}

struct Handled {
    std::mutex mutex;
    std::optional<uint64_t> creation; // the pane creation that holds the handler
};

Handled& handled()
{
    static Handled state;
    return state;
}

} // namespace

bool takes_download(std::string_view mime, std::string_view proposed_name)
{
    // Any type holding "mp4" counts, video types included. The lowercased name's extension is
    // checked only when the type does not match.
    if (mime.starts_with("audio/") || mime.find("mp4") != std::string_view::npos)
        return true;
    std::string name = text::ascii_lower(proposed_name);
    for (std::string_view ending : { ".mp3", ".m4a", ".wav", ".ogg", ".aac", ".flac", ".opus" })
        if (name.ends_with(ending))
            return true;
    return false;
}

std::atomic<uint64_t>& download_counter()
{
    static std::atomic<uint64_t> counter { 0 };
    return counter;
}

std::string download_event(
    const std::string& key, const std::string& mime, uint64_t size, const std::string& name, const std::string& error)
{
    auto text = [](const std::string& value) { return json::write_compact(json::Value(value)); };
    // Each string field goes through the JSON writer, so quotes and control characters are
    // escaped; size is written as a bare number.
    return R"({"key":)" + text(key) + R"(,"mime":)" + text(mime) + R"(,"size":)" + std::to_string(size) + R"(,"name":)"
        + text(name) + R"(,"error":)" + text(error) + "}";
}

platform::DownloadChoice gnb_download_starting(platform::AppHandle* app, const platform::DownloadOffer& offer)
{
    platform::DownloadChoice choice;
    // Only the last path component of the suggested name is kept.
    std::string proposed = fs::path(offer.suggested_name).filename().string();
    // The default-constructed choice is returned for downloads not taken.
    if (!takes_download(offer.mime, proposed))
        return choice;
    fs::path folder = state::cache_dir("downloads");
    std::error_code error;
    fs::create_directories(folder, error);
    // A failed create, or a path that is not a directory, cancels the download and reports it. The
    // is_directory call reuses the same error code.
    if (error || !fs::is_directory(folder, error)) {
        choice.kind = platform::DownloadChoice::Kind::Cancel;
        emit_download(app, failed(proposed, "Could not prepare the download."));
        return choice;
    }
    // An empty proposed name falls back to kDefaultAudioName, which then also names the events.
    std::string name = proposed.empty() ? std::string(kDefaultAudioName) : proposed;
    uint64_t number = download_counter().fetch_add(1);
    // The counter prefix means two downloads of one name never share a target path within a run.
    fs::path target = folder / (std::to_string(number) + "-" + gnotebook::sanitize_file_name(name));
    choice.kind = platform::DownloadChoice::Kind::Save;
    choice.destination = target;
    choice.on_end = [app, target, name](platform::DownloadEnd end) { download_ended(app, end, target, name); };
    return choice;
}

Result<void> install_download_handler(platform::AppHandle* app)
{
    auto views = platform::child_webviews();
    std::string label(gnotebook::kPaneLabel);
    // No child views, or no view with this label, gives the framework's missing-view text.
    if (!views)
        return Error(platform::no_such_view_text(label));
    auto creation = views->creation(label);
    if (!creation)
        return Error(platform::no_such_view_text(label));
    Handled& state = handled();
    // The lock covers both the check and the install, so two callers cannot both attach a handler
    // to one creation.
    std::scoped_lock lock(state.mutex);
    // A pane recreated since the last install has a new creation value and gets the handler again.
    if (state.creation == creation)
        return {};
    TRY(views->set_download_handler(
        label, [app](const platform::DownloadOffer& offer) { return gnb_download_starting(app, offer); }));
    // Recorded only after set_download_handler succeeds, so a failed install is tried again on the
    // next call.
    state.creation = creation;
    return {};
}

} // namespace tn::gnb_podcast
