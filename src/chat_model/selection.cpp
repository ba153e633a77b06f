/*
 * Reads the trimmed selection from a site's Ask pane through the page bridge, and writes Base64
 * PNG data to a uniquely named file in the chat folder. It answers with the file's absolute path
 * text.
 */
#include "src/chat_model/selection.h"

#include "records/text/base64.h"
#include "records/text/white_space.h"
#include "src/atomic/atomic_write.h"
#include "src/chat_model/bridge.h"
#include "src/chat_model/page_scripts.h"
#include "src/chat_model/prepare.h"
#include "src/chat_model/sites.h"
#include "src/chat_model/steps.h"
#include "src/state/app_paths.h"

#include <chrono>

namespace tn::chat_model {

Result<std::string> assistant_selection(const std::string& host)
{
    // A closed pane gives an empty string rather than an error.
    auto view = find_webview(assistant_label(host));
    if (!view)
        return std::string();
    json::Value value = TRY(page_eval(*view, selection_script()));
    // A page that answers null or a non-string also gives "".
    if (!value.is_string())
        return std::string();
    return std::string(text::trim_white_space(value.as_string()));
}

std::atomic<uint64_t>& analyze_counter()
{
    static std::atomic<uint64_t> counter { 0 };
    return counter;
}

Result<std::string> stage_analyze_png(std::string_view png_b64)
{
    std::string bytes = TRY(text::base64_decode(png_b64));
    std::filesystem::path folder = std::filesystem::absolute(chat_folder());
    std::error_code error;
    // An existing folder is not an error. Only a real failure reaches the OS error text.
    std::filesystem::create_directories(folder, error);
    if (error)
        return Error(state::os_error_text(error.value()));
    // The number is taken before the write, so a failed write still uses one up. The millisecond
    // stamp and this number keep two pictures staged in the same millisecond apart.
    uint64_t number = analyze_counter().fetch_add(1);
    auto millis
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    std::filesystem::path file = folder / ("analyze-" + std::to_string(millis) + "-" + std::to_string(number) + ".png");
    auto written = atomic::write_file_atomic(file, bytes, atomic::Backup::No);
    if (!written)
        return written.error().whole();
    return strip_verbatim_prefix(file);
}

} // namespace tn::chat_model
