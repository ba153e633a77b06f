// tn-invoke: runs the real command dispatcher without the desktop host, for
// tests. Reads lines "<command> <json-body>" on standard input and prints, for
// each, "ok <compact-json>" or "err <json-string>"; events the commands send
// are printed as "event <name> <compact-json>". Each command is answered
// before the next line is read, so the output follows the input. With
// TESSARINE_ROAD_STAGES set, a command that ran a browser print job is
// followed on standard error by "stages <stage> <ms> ..." (the benchmarks).

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "src/commands/dispatcher.h"
#include "src/commands/registry.h"
#include "src/render_export/print_browser.h"
#include "src/render_export/road_stages.h"
#include "src/runtime/runtime.h"
#include "src/state/app_paths.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

namespace {

std::mutex g_output_mutex;

void print_line(const std::string& line)
{
    std::scoped_lock lock(g_output_mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class HeadlessApp final : public tn::platform::AppHandle {
public:
    void emit(std::string_view event, const tn::json::Value& payload, tn::platform::EventTarget) override
    {
        print_line("event " + std::string(event) + " " + tn::json::write_compact(payload));
    }
    void emit_json(std::string_view event, const std::string& compact_json, tn::platform::EventTarget) override
    {
        print_line("event " + std::string(event) + " " + compact_json);
    }
    void show_main_window() override { }
    void set_tray_visible(bool) override { }
    void request_exit(int) override { }
    std::string version() const override { return "1.3.28"; }
};

int usage()
{
    std::fputs("usage: tn-invoke [--appdata DIR] [--localappdata DIR] [--userprofile DIR] < commands\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        const char* variable = option == "--appdata" ? "APPDATA"
            : option == "--localappdata"             ? "LOCALAPPDATA"
            : option == "--userprofile"              ? "USERPROFILE"
                                                     : nullptr;
        if (!variable || i + 1 >= argc)
            return usage();
        setenv(variable, argv[++i], 1);
    }

    auto registry = tn::commands::Registry::with_all_commands();
    if (!registry) {
        std::fprintf(stderr, "tn-invoke: %s\n", registry.error().text().c_str());
        return 1;
    }
    HeadlessApp app;
    tn::commands::Services services;
    services.app_state = tn::state::app_paths();
    services.app = &app;
    tn::commands::Dispatcher dispatcher(registry.release_value(), services, tn::runtime::Runtime::process());

    size_t stages_seen = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty())
            continue;
        size_t space = line.find(' ');
        std::string name = line.substr(0, space);
        std::string body_text = space == std::string::npos ? "{}" : line.substr(space + 1);

        auto body = tn::json::parse(body_text);
        if (!body) {
            print_line("err " + tn::json::write_compact(tn::json::Value(body.error().text())));
            continue;
        }

        std::mutex mutex;
        std::condition_variable done;
        std::optional<tn::commands::Answer> answer;
        auto responder = std::make_shared<tn::commands::Responder>([&](const tn::commands::Answer& a) {
            std::scoped_lock lock(mutex);
            answer = a;
            done.notify_all();
        });
        dispatcher.handle(
            tn::commands::Request { name, body.release_value(), tn::commands::Sender::app_page(), responder });
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return answer.has_value(); });
        print_line((answer->ok ? "ok " : "err ") + answer->json);
        if (tn::render_export::road_stages_wanted()) {
            auto recorded = tn::render_export::last_road_stages();
            if (recorded.count != stages_seen) {
                std::string stages = "stages jobs " + std::to_string(recorded.count - stages_seen) + " "
                    + tn::render_export::describe_road_stages(recorded.stages) + "\n";
                stages_seen = recorded.count;
                std::fwrite(stages.data(), 1, stages.size(), stderr);
                std::fflush(stderr);
            }
        }
    }
    // A print browser kept for the next export must not outlive the tool.
    tn::render_export::close_kept_browser();
    std::fflush(stdout);
    _exit(0);
}
