#include "src/chat_model/quick_log.h"

#include "records/json/writer.h"
#include "src/chat_model/quick_scripts.h"

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tn::chat_model {

namespace {

void write_file(const std::filesystem::path& log_file, std::string_view text, int flags)
{
    int fd = ::open(log_file.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A log left by an older build may be readable by others.
    (void)::fchmod(fd, 0600);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

} // namespace

std::string quick_log_stamp()
{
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
    write_file(log_file, std::string(host) + " fresh=" + (fresh ? "true" : "false") + "\n\n", O_TRUNC);
}

void append_quick_log_text(const std::filesystem::path& log_file, std::string_view text)
{
    write_file(log_file, text, O_APPEND);
}

void quick_ask_step(const std::filesystem::path& log_file, const WebView& view, std::string_view label)
{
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
