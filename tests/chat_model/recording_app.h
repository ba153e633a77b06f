#pragma once

// An application handle that writes down the events sent with their JSON
// text as written: "<event> <json>", with " !" for events to every view.

#include "src/platform/app_handle.h"

#include <mutex>
#include <string>
#include <vector>

namespace tn::testing {

class RecordingApp final : public platform::AppHandle {
public:
    void emit(std::string_view, const json::Value&, platform::EventTarget) override { }
    void emit_json(std::string_view event, const std::string& json, platform::EventTarget target) override
    {
        std::scoped_lock lock(m_mutex);
        m_events.push_back(std::string(event) + " " + json + (target == platform::EventTarget::MainWindow ? "" : " !"));
    }
    void show_main_window() override { }
    void set_tray_visible(bool) override { }
    void request_exit(int) override { }
    std::string version() const override { return "1.3.28"; }
    std::vector<std::string> events() const
    {
        std::scoped_lock lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

} // namespace tn::testing
