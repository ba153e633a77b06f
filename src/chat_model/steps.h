#pragma once

// Small checks shared by the quick ask and the Ask pane's attach command:
// chat addresses, picture paths, paths as the pages are given them, the
// quick-ask log and the progress lines a chat shows before its answer.

#include "records/result.h"
#include "src/chat_model/prepare.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tn::chat_model {

// https on the key's site, and a path longer than the key's conversation
// prefix ("/app/", "/c/", "/chat/") that starts with it.
bool is_chat_conversation_url(std::string_view address, std::string_view key);
// Not empty, and every path ends in .png, .jpg, .jpeg, .webp or .gif (any case).
bool all_images(const std::vector<std::string>& paths);
// The path made absolute against the current folder, as text.
std::string strip_verbatim_prefix(const std::filesystem::path& path);
// Appends "[HH:MM:SS.mmm] message" and a line feed; failures are ignored.
void append_quick_log(const std::filesystem::path& log_file, std::string_view message);
// Whether the reply is nothing but the progress lines a chat shows while
// its answer is still coming.
bool looks_like_status_line(std::string_view text);

// The notes' PDFs (browser print first), each with its display name, and
// the preparation's notice.
struct UploadAttachments {
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    std::optional<std::string> notice;
};
Result<UploadAttachments> prepare_upload_attachments(
    const std::vector<std::string>& note_paths, const BrowserPrint& print = render_with_browser);

} // namespace tn::chat_model
