#pragma once

// The updater's requests, through the backend's HTTP client. Updates travel
// over https only: the address asked and every redirect hop must be https,
// so the manifest and the package cannot be swapped on the way. Redirects
// (at most five) are followed here, one hop at a time, so each is checked
// before it is asked.

#include "records/result.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace tn::updater {

struct FetchLimits {
    // Zero: no limit on the whole transfer (a stalled one still ends, below).
    std::chrono::milliseconds total { 0 };
    std::chrono::milliseconds connect { 15000 };
    // A transfer slower than 1 KiB/s for this long is given up.
    std::chrono::seconds stall { 60 };
    size_t max_bytes = 0;
    // Tests serve plain http from 127.0.0.1; this lets them, for that address
    // alone. The program never sets it.
    bool allow_loopback_http = false;
};

struct FetchAnswer {
    long status = 0;
    std::string body;
};

// Any status is an answer; an address or hop that is not https, a transport
// failure, a time limit or an oversized body is an error naming the address.
Result<FetchAnswer> fetch(const std::string& url, const FetchLimits& limits);

// The description of a failed status: address + ": status code " + code.
std::string status_error(const std::string& url, long status);

} // namespace tn::updater
