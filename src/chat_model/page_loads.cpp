/*
 * Keeps one process-wide map from view label to that view's latest load state under a single
 * mutex. note_page_load writes it from the views' load events, while page_load, page_unreachable
 * and wait_for_page_load read it by polling.
 */
#include "src/chat_model/page_loads.h"

#include "src/chat_model/bridge.h"

#include <map>
#include <mutex>
#include <string>

namespace tn::chat_model {

namespace {

std::mutex g_mutex;
std::map<std::string, PageLoad, std::less<>> g_loads;

} // namespace

void note_page_load(std::string_view label, platform::LoadPhase phase)
{
    std::scoped_lock lock(g_mutex);
    // operator[] creates an entry set to Unknown, the first enumerator, before the switch
    // overwrites it.
    PageLoad& load = g_loads[std::string(label)];
    switch (phase) {
    case platform::LoadPhase::Started:
        load = PageLoad::Loading;
        break;
    case platform::LoadPhase::Failed:
        load = PageLoad::Failed;
        break;
    case platform::LoadPhase::Finished:
        // A Finished that follows a Failed keeps the failure; only a Started clears it.
        if (load != PageLoad::Failed)
            load = PageLoad::Loaded;
        break;
    }
}

PageLoad page_load(std::string_view label)
{
    std::scoped_lock lock(g_mutex);
    auto found = g_loads.find(label);
    return found == g_loads.end() ? PageLoad::Unknown : found->second;
}

bool page_unreachable(std::string_view label)
{
    return page_load(label) == PageLoad::Failed;
}

// First waits up to `limit` for any load to be seen, then at most one more second while it is
// still Loading, polling every 100 ms in both phases.
void wait_for_page_load(std::string_view label, std::chrono::milliseconds limit)
{
    using namespace std::chrono_literals;
    auto start = clock()->now();
    while (page_load(label) == PageLoad::Unknown && clock()->now() - start < limit)
        pause_for(100ms);
    start = clock()->now();
    while (page_load(label) == PageLoad::Loading && clock()->now() - start < 1s)
        pause_for(100ms);
}

std::string unreachable_text(std::string_view site)
{
    return "Couldn't reach " + std::string(site) + ". Check the connection, then try again.";
}

} // namespace tn::chat_model
