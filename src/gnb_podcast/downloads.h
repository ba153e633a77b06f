#pragma once

// The AI notebook pane's audio downloads: a handler on the pane's view that
// steers each audio file its page downloads into the cache's "downloads"
// folder without a dialog, then imports it into the media store (on the
// blocking pool, so the window's thread never waits for a large file),
// deletes it and announces the result as "gnb-download". Other downloads of
// the pane are left to the web engine.

#include "records/result.h"
#include "src/platform/app_handle.h"
#include "src/platform/child_webviews.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace tn::gnb_podcast {

inline constexpr uint64_t kMaxAudioBytes = 104'857'600;
inline constexpr std::string_view kDefaultAudioName = "audio-overview.m4a";

// Whether a download is an audio file the pane takes: a type beginning
// "audio/" or holding "mp4", or a name ending in an audio extension.
bool takes_download(std::string_view mime, std::string_view proposed_name);

// Numbers the accepted downloads of this run; only grows.
std::atomic<uint64_t>& download_counter();

// The "gnb-download" payload as compact JSON: key, mime, size, name, error
// in that order.
std::string download_event(
    const std::string& key, const std::string& mime, uint64_t size, const std::string& name, const std::string& error);

// The handler's decision for one download of the pane (toolkit's thread).
platform::DownloadChoice gnb_download_starting(platform::AppHandle* app, const platform::DownloadOffer& offer);

// Puts the handler on the pane unless this creation of the pane has it
// already; the framework's text when the pane is gone.
Result<void> install_download_handler(platform::AppHandle* app);

} // namespace tn::gnb_podcast
