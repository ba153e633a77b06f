#pragma once

// The AI notebook log: one line per error the panel showed, with where the
// pane stood, in <cache>/gnb/log.txt, which drops its older half once it
// grows past 64 KiB.

#include <filesystem>
#include <string>

namespace tn::gnotebook {

// Appends the line and answers the log's path as text (invalid bytes
// replaced); never fails.
std::string gnb_log(const std::string& line);

// Cuts a file larger than 65,536 bytes to its second half, from the first
// character boundary at or after the middle; invalid UTF-8 is left uncut.
void cut_gnb_log(const std::filesystem::path& file);

} // namespace tn::gnotebook
