/*
 * Writes quick-log.txt through the private log writer: start_quick_log replaces the file with a
 * header, and each step appends a time stamp, its label and a page snapshot, so the file holds
 * only the latest run.
 */
#include "src/chat_model/quick_log.h"

#include "records/json/writer.h"
#include "src/atomic/private_log.h"
#include "src/chat_model/quick_scripts.h"

#include <chrono>
#include <ctime>
#include <string>

namespace tn::chat_model {

std::string quick_log_stamp()
{
    // Seconds and milliseconds both come from one reading of the clock, so the stamp stays
    // consistent; %03lld pads 7 ms to "007". localtime_r is the POSIX reentrant form.
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%H:%M:%S", &local);
    char out[48];
    std::snprintf(out, sizeof(out), "[%s.%03lld] ", stamp, static_cast<long long>(millis));
    return out;
}

void start_quick_log(const std::filesystem::path& log_file, std::string_view host, bool fresh)
{
    atomic::write_private_log(
        log_file, std::string(host) + " fresh=" + (fresh ? "true" : "false") + "\n\n", atomic::LogWrite::Replace);
}

void append_quick_log_text(const std::filesystem::path& log_file, std::string_view text)
{
    atomic::write_private_log(log_file, text);
}

void quick_ask_step(const std::filesystem::path& log_file, const WebView& view, std::string_view label)
{
    // A failed snapshot is logged as an error object, so each step still records why the page
    // could not be read.
    auto snapshot = page_eval(view, snapshot_script());
    json::Value shown;
    if (snapshot) {
        shown = std::move(snapshot.value());
    } else {
        json::Object failed;
        failed.set("error", json::Value(snapshot.error().text()));
        shown = json::Value(std::move(failed));
    }
    append_quick_log_text(log_file, quick_log_stamp() + std::string(label) + "\n" + json::write_pretty(shown) + "\n\n");
}

} // namespace tn::chat_model
