/*
 * Keeps update offers between front-end calls, each under a resource id counted up from 1. check
 * stores an offer, download attaches a verified package to it, install downloads when needed and
 * then installs, and close drops the entry. One mutex guards both the map and the counter. The
 * lock is never held across the network check, the download or the install.
 */
#include "src/updater/update_session.h"

namespace tn::updater {

namespace {

Error unknown_resource(uint64_t rid)
{
    return Error("The update " + std::to_string(rid) + " is not known (any more).");
}

} // namespace

Result<json::Value> UpdateSession::check(std::chrono::milliseconds time_limit)
{
    auto offer = TRY(check_for_update(m_settings, time_limit));
    // No newer release yields a JSON null, not an error.
    if (!offer)
        return json::Value();
    json::Object answer;
    answer.set("version", json::Value(offer->version));
    answer.set("body", offer->notes ? json::Value(*offer->notes) : json::Value());
    answer.set("date", offer->date ? json::Value(*offer->date) : json::Value());
    std::scoped_lock lock(m_mutex);
    uint64_t rid = m_next_rid++;
    answer.set("rid", json::Value(rid));
    m_entries.emplace(rid, Entry { std::move(*offer), std::nullopt });
    return json::Value(std::move(answer));
}

Result<void> UpdateSession::download(uint64_t rid)
{
    UpdateOffer offer;
    {
        std::scoped_lock lock(m_mutex);
        auto it = m_entries.find(rid);
        if (it == m_entries.end())
            return unknown_resource(rid);
        // An entry that already holds its package returns at once, so calling download again, or
        // install after download, fetches nothing more.
        if (it->second.package)
            return {};
        offer = it->second.offer;
    }
    // The download runs without the lock: it can take minutes.
    auto package = TRY(download_update(offer, m_settings));
    std::scoped_lock lock(m_mutex);
    // The entry is looked up again because close may have removed it while the download ran. In
    // that case the downloaded package is dropped.
    auto it = m_entries.find(rid);
    if (it == m_entries.end())
        return unknown_resource(rid);
    it->second.package.emplace(std::move(package));
    return {};
}

Result<void> UpdateSession::install(uint64_t rid)
{
    TRY(download(rid));
    std::optional<VerifiedPackage> package;
    {
        std::scoped_lock lock(m_mutex);
        auto it = m_entries.find(rid);
        if (it == m_entries.end() || !it->second.package)
            return unknown_resource(rid);
        package = it->second.package;
    }
    // The package is copied out under the lock, so the install runs unlocked and a concurrent
    // close cannot take it away.
    return install_update(*package);
}

void UpdateSession::close(uint64_t rid)
{
    std::scoped_lock lock(m_mutex);
    m_entries.erase(rid);
}

} // namespace tn::updater
