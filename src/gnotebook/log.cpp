/*
 * Appends one timestamped line per call to <cache>/gnb/log.txt and answers the log's path. When
 * the pane answers state(), the line ends with the pane's address path and tab. Before each
 * append, cut_gnb_log trims a file past 65,536 bytes to its later half. The cut starts on a UTF-8
 * character boundary, and files that aren't valid UTF-8 are left whole.
 */
#include "src/gnotebook/log.h"

#include "records/text/utf8.h"
#include "src/atomic/atomic_write.h"
#include "src/atomic/private_log.h"
#include "src/gnotebook/address.h"
#include "src/gnotebook/frame.h"
#include "src/naming/text_case.h"
#include "src/state/folders.h"

#include <cstdio>
#include <ctime>

namespace tn::gnotebook {

namespace fs = std::filesystem;

namespace {

// Empty when there is no pane or state() fails, so an entry is still written with the pane closed.
// Otherwise it is " | <path> tab=<tab>", with "-" for a missing tab and an empty path when the url
// is absent or unreadable.
std::string pane_suffix()
{
    auto pane = gnb_pane();
    if (!pane)
        return "";
    auto state = gnb_eval(*pane, "state()");
    if (!state)
        return "";
    std::string path;
    const json::Value* url = state->find("url");
    if (url && url->is_string())
        path = address_path(url->as_string()).value_or("");
    const json::Value* tab = state->find("tab");
    return " | " + path + " tab=" + (tab && tab->is_string() ? tab->as_string() : std::string("-"));
}

bool continuation_byte(char c)
{
    // A byte of the form 10xxxxxx continues a UTF-8 sequence; stepping past such bytes keeps the
    // cut from starting mid-character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

void cut_gnb_log(const fs::path& file)
{
    std::error_code error;
    uintmax_t size = fs::file_size(file, error);
    if (error || size <= 65536)
        return;
    auto bytes = atomic::read_file_bytes(file);
    if (!bytes || !text::is_valid_utf8(*bytes))
        return;
    // For 70,000 bytes the cut starts at 35,000, or a few bytes later if that byte continues a
    // character.
    size_t at = bytes->size() / 2;
    while (at < bytes->size() && continuation_byte((*bytes)[at]))
        ++at;
    (void)atomic::write_file_atomic(file, std::string_view(*bytes).substr(at), atomic::Backup::No);
}

std::string gnb_log(const std::string& line)
{
    std::string suffix = pane_suffix();
    fs::path folder = state::cache_dir("gnb");
    fs::path file = folder / "log.txt";
    std::error_code error;
    fs::create_directories(folder, error);
    // The trim comes before the append, so the file can pass 64 KiB by one entry until the next
    // call.
    cut_gnb_log(file);
    std::string message = line;
    // Line breaks become spaces so each entry stays on one line.
    for (char& c : message) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string entry = std::string(stamp) + " " + message + suffix + "\n";
    atomic::write_private_log(file, entry);
    return naming::lossy_text(file);
}

} // namespace tn::gnotebook
