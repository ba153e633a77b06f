/*
 * Holds small text and path checks used around the quick ask. These are conversation addresses,
 * picture extensions, absolute path text, quick-log lines, and a heuristic that decides whether a
 * reply is only progress lines. The last function pairs prepared PDF attachments with their
 * display names.
 */
#include "src/chat_model/steps.h"

#include "src/chat_model/quick_log.h"

#include "records/text/ascii.h"
#include "records/text/white_space.h"
#include "src/chat_model/sites.h"
#include "src/naming/text_case.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tn::chat_model {

namespace {

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). For example, "é" is two
// bytes and counts as 1.
size_t char_count(std::string_view text)
{
    size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Space ( ) * . [ ] _ and the ellipsis and middle dot, from both ends.
std::string trim_edges(std::string text)
{
    // Passes repeat until one strips nothing, because removing one edge can expose another. For
    // example, "(Thinking…)" loses "(" and ")", then "…", giving "Thinking", and a second pass
    // confirms it.
    static const std::string_view kEdges[] = { " ", "(", ")", "*", ".", "[", "]", "_", "\u2026", "\u00b7" };
    bool changed = true;
    while (changed && !text.empty()) {
        changed = false;
        for (std::string_view edge : kEdges) {
            if (text.starts_with(edge)) {
                text.erase(0, edge.size());
                changed = true;
            }
            if (text.ends_with(edge)) {
                text.erase(text.size() - edge.size());
                changed = true;
            }
        }
    }
    return text;
}

// Expects a line already trimmed and lowercased. The size guards match the shortest candidates: "
// ago" is 4 bytes, "just now" is 8 and "is typing" is 9. So "5 minutes ago" matches when it is at
// most 48 characters.
bool is_status_line(const std::string& line)
{
    static const std::string_view kWords[]
        = { "typing", "edited", "copied", "writing", "working", "thinking", "just now", "responding" };
    static const std::string_view kEndings[]
        = { "is responding", "is thinking", "is typing", "is writing", "is working" };
    for (std::string_view word : kWords)
        if (line == word)
            return true;
    if (char_count(line) <= 48
        && (line == "now" || (line.size() >= 4 && line.ends_with(" ago"))
            || (line.size() >= 8 && line.starts_with("just now"))))
        return true;
    if (line.size() >= 9)
        for (std::string_view ending : kEndings)
            if (line.ends_with(ending))
                return true;
    return false;
}

} // namespace

bool is_chat_conversation_url(std::string_view address, std::string_view key)
{
    auto parsed = parse_address(address);
    if (!parsed || !chat_site_host_matches(*parsed, key))
        return false;
    // Keys other than gemini and chatgpt use "/chat/". The path must be strictly longer than the
    // prefix, so "/c/" alone fails and "/c/abc" passes.
    std::string_view prefix = key == "gemini" ? "/app/" : key == "chatgpt" ? "/c/" : "/chat/";
    return parsed->path.size() > prefix.size() && parsed->path.starts_with(prefix);
}

bool all_images(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return false;
    for (const std::string& path : paths) {
        std::string lower = text::ascii_lower(path);
        bool image = lower.size() >= 4
            && (lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg")
                || lower.ends_with(".webp") || lower.ends_with(".gif"));
        if (!image)
            return false;
    }
    return true;
}

std::string strip_verbatim_prefix(const std::filesystem::path& path)
{
    std::error_code error;
    // If absolute() fails, the path is used as given.
    std::filesystem::path absolute = path.is_absolute() ? path : std::filesystem::absolute(path, error);
    if (error)
        absolute = path;
    return naming::lossy_text(absolute);
}

void append_quick_log(const std::filesystem::path& log_file, std::string_view message)
{
    append_quick_log_text(log_file, quick_log_stamp() + std::string(message) + "\n");
}

bool looks_like_status_line(std::string_view text)
{
    std::string trimmed = std::string(text::trim_white_space(text));
    // More than 120 code points counts as a real answer, whatever it says.
    if (trimmed.empty() || char_count(trimmed) > 120)
        return false;
    size_t start = 0;
    // `start <= size` also visits the piece after a final newline. That piece and other empty
    // lines are skipped below, not treated as failures.
    while (start <= trimmed.size()) {
        size_t end = trimmed.find('\n', start);
        if (end == std::string::npos)
            end = trimmed.size();
        std::string line = trimmed.substr(start, end - start);
        start = end + 1;
        line = text::ascii_lower(trim_edges(std::string(text::trim_white_space(line))));
        // Every non-empty line must be a status line. A line of only edge marks, such as "...",
        // trims to empty and is skipped, so "Thinking\n..." counts as status.
        if (!line.empty() && !is_status_line(line))
            return false;
    }
    return true;
}

Result<UploadAttachments> prepare_upload_attachments(
    const std::vector<std::string>& note_paths, const BrowserPrint& print)
{
    PreparedAttachments prepared = TRY(prepare_attachments(note_paths, AttachmentSet::PdfOnly, print));
    UploadAttachments upload;
    // Files and names are paired up to the shorter list. Extra entries on either side are dropped.
    for (size_t i = 0; i < prepared.files.size() && i < prepared.names.size(); ++i)
        upload.files.emplace_back(prepared.files[i], prepared.names[i]);
    upload.notice = prepared.notice;
    return upload;
}

} // namespace tn::chat_model
