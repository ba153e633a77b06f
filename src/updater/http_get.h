#pragma once

// One HTTP(S) GET over libcurl, with the limits the updater needs: a time
// limit for the whole transfer, and a cap on the answer's size.

#include "records/result.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace tn::updater {

struct HttpLimits {
    // Zero: no limit on the whole transfer (a stalled one still ends, below).
    std::chrono::milliseconds total { 0 };
    std::chrono::milliseconds connect { 15000 };
    // A transfer slower than 1 KiB/s for this long is given up.
    std::chrono::seconds stall { 60 };
    size_t max_bytes = 0;
};

struct HttpAnswer {
    long status = 0;
    std::string body;
};

// Follows up to five redirects, over http and https only. Any status is an
// answer; a transport failure, a time limit or an oversized body is an error
// with the address and curl's description.
Result<HttpAnswer> http_get(const std::string& url, const HttpLimits& limits);

// The description of a failed status: address + ": status code " + code.
std::string status_error(const std::string& url, long status);

} // namespace tn::updater
