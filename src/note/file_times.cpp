/*
 * Converts file times into the note model's Timestamp of whole seconds plus nanoseconds, and picks
 * a creation time from statx.
 */
#include "src/note/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tn::note {

Timestamp to_timestamp(std::filesystem::file_time_type time)
{
    auto since_epoch = std::chrono::file_clock::to_sys(time).time_since_epoch();
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    int64_t seconds = nanos / 1'000'000'000;
    int64_t rest = nanos % 1'000'000'000;
    // Division truncates toward zero, so a negative remainder is folded into the previous second:
    // -1.5 s gives nanos -1500000000, seconds -1 and rest -500000000, corrected to -2 s plus
    // 500000000 ns.
    if (rest < 0) {
        rest += 1'000'000'000;
        --seconds;
    }
    return Timestamp { seconds, static_cast<uint32_t>(rest) };
}

std::optional<Timestamp> file_creation_time(const std::filesystem::path& path)
{
    struct statx info { };
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    // stx_mask reports which fields the file system filled in; birth time is not available
    // everywhere.
    if (info.stx_mask & STATX_BTIME)
        return Timestamp { info.stx_btime.tv_sec, info.stx_btime.tv_nsec };
    if (info.stx_mask & STATX_MTIME)
        return Timestamp { info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec };
    return std::nullopt;
}

} // namespace tn::note
