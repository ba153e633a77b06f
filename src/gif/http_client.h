#pragma once

// GIF search and fetch use the backend's one HTTP client (src/http).

#include "src/http/http_client.h"

namespace tn::gif {

using http::curl_http_client;
using http::http_client;
using http::HttpClient;
using http::HttpFailure;
using http::HttpGet;
using http::HttpOutcome;
using http::HttpReply;

} // namespace tn::gif
