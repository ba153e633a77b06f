#pragma once

// The self-updater as the front end drives it: a check hands out an offer
// under a resource id; download, install and close name that id. Offers and
// verified packages are kept here between the calls.

#include "records/json/value.h"
#include "records/result.h"
#include "src/updater/updater.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace tn::updater {

class UpdateSession {
public:
    explicit UpdateSession(UpdaterSettings settings)
        : m_settings(std::move(settings))
    {
    }

    // {"rid", "version", "body", "date"} of a newer release, or null.
    Result<json::Value> check(std::chrono::milliseconds time_limit);
    // Downloads and verifies the offer's package; keeps it for install.
    Result<void> download(uint64_t rid);
    // Installs the verified package of the offer (downloading it first when
    // that has not happened yet).
    Result<void> install(uint64_t rid);
    // Forgets the offer and its package.
    void close(uint64_t rid);

private:
    struct Entry {
        UpdateOffer offer;
        std::optional<VerifiedPackage> package;
    };

    UpdaterSettings m_settings;
    std::mutex m_mutex;
    std::map<uint64_t, Entry> m_entries;
    uint64_t m_next_rid = 1;
};

} // namespace tn::updater
