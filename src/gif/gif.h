#pragma once

// GIF search and fetch for the picker: one page of results from the
// configured service, and a chosen link downloaded (bounded) into the media
// store. Every failure is one text the picker shows as it is.

#include "config/gif_service.h"
#include "records/app/answers.h"
#include "records/result.h"
#include "records/small.h"
#include "src/gif/http_client.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::gif {

inline constexpr size_t kResultsPerPage = 24;
// A GIF must be smaller than 12 MiB; no more than that is ever read.
inline constexpr size_t kGifLimit = 12'582'912;
inline constexpr int kMaxRedirects = 10;

// The query's UTF-8 bytes with letters, digits and "-._~" kept, a space as
// "+", everything else as "%XX".
std::string encode_query(std::string_view query);
// The service path for a query: trending when it is blank after trimming.
std::string search_path(std::string_view query);

// The link in its normal form when it parses as an absolute https URL.
std::optional<std::string> https_link(std::string_view link);
// The normal form of an https link on a subdomain of an accepted domain, or
// "That link isn't a GIF.", "GIF links need to start with https.",
// "That link isn't from a GIF host Tessarine can save.".
Result<std::string> validate_gif_link(std::string_view link, const std::vector<std::string>& domains);

Result<std::vector<app::GifResult>> gif_search(
    std::string_view query, const config::GifService& service, HttpClient& client);

// Checks the link and every redirect hop, downloads at most kGifLimit
// bytes, and stores a GIF or WebP file; nothing is stored on any failure.
Result<StoredMedia> download_gif(std::string_view link, const config::GifService& service, HttpClient& client);

} // namespace tn::gif
