#pragma once

// An application handle that records each event as "<name> <compact JSON>",
// safe to emit from the workers the code under test runs on.

#include "records/json/writer.h"
#include "src/platform/app_handle.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tn::testing {

class RecordingApp final : public platform::AppHandle {
public:
    void emit(std::string_view event, const json::Value& payload, platform::EventTarget) override
    {
        std::scoped_lock lock(m_mutex);
        m_events.push_back(std::string(event) + " " + json::write_compact(payload));
    }
    void show_main_window() override { }
    void set_tray_visible(bool) override { }
    void request_exit(int) override { }
    std::string version() const override { return "1.3.28"; }

    // The events recorded since the last take.
    std::vector<std::string> take()
    {
        std::scoped_lock lock(m_mutex);
        return std::exchange(m_events, {});
    }
    // Only the events named `name`; the others are dropped with them.
    std::vector<std::string> take(const std::string& name)
    {
        std::vector<std::string> kept;
        for (std::string& event : take())
            if (event.compare(0, name.size() + 1, name + " ") == 0)
                kept.push_back(std::move(event));
        return kept;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

} // namespace tn::testing
