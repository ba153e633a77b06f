#pragma once

// The audio overviews the Studio tab lists: their titles, the finished ones,
// the first finished one a podcast job does not know yet, and the Download
// of one of them, whose file arrives later in "gnb-download".

#include "records/result.h"
#include "src/platform/app_handle.h"

#include <optional>
#include <string>
#include <vector>

namespace tn::gnb_podcast {

Result<std::vector<std::string>> gnb_audio_titles();
Result<std::vector<std::string>> gnb_audio_ready();
// The first finished overview whose title is not in `known` (exact bytes).
Result<std::optional<std::string>> gnb_podcast_ready(const std::vector<std::string>& known);
// Closes an open dialog, puts the download handler on the pane and clicks
// Download in the menu of the overview titled `title`.
Result<void> gnb_podcast_download(platform::AppHandle* app, const std::string& title);

inline constexpr std::string_view kNoLongerListed = "The audio overview is no longer listed.";
inline constexpr std::string_view kNoDownloadItem = "Couldn't find Download in the menu.";

} // namespace tn::gnb_podcast
