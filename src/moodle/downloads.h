#pragma once

// Downloads that a page of the Moodle pane starts: a PDF is written into the
// cache's "downloads" folder under a cleaned name, then tested, imported into
// the media store and deleted; anything else is left to the web engine.

#include "src/moodle/transfers.h"
#include "src/platform/child_webviews.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace tn::moodle {

inline constexpr uint64_t kMaxDownloadBytes = 41'943'040;

// The proposed name as a file name ending in ".pdf" that no platform refuses.
std::string clean_download_name(std::string_view proposed);

// Numbers the downloads of this run; only grows.
std::atomic<uint64_t>& download_counter();

// The pane's download handler (toolkit's thread).
platform::DownloadChoice moodle_download_starting(const platform::DownloadOffer& offer);

// A redirected download ended. The test, import and deletion of a finished
// one run on the blocking pool, so the toolkit's thread never waits for them.
void moodle_download_finished(platform::DownloadEnd end, const std::filesystem::path& target, const std::string& name);

// The finished download tested, imported and deleted: what is reported.
MoodleDownload import_download(const std::filesystem::path& target, const std::string& name);

} // namespace tn::moodle
