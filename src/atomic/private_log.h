#pragma once

// The program's own logs (the two-factor log, the notebook pane's log, the
// quick-ask log). They hold page text, so only the user may read them: a new
// log is created with mode 0600, and one left readable by an older build is
// narrowed to 0600 when it is next written. Failures are ignored: a log never
// stops the work it describes.

#include <filesystem>
#include <string_view>

namespace tn::atomic {

enum class LogWrite { Append, Replace };

void write_private_log(const std::filesystem::path& file, std::string_view text, LogWrite how = LogWrite::Append);

} // namespace tn::atomic
