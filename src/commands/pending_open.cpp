#include "src/commands/pending_open.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace tn::commands {

namespace {

bool equals_ascii_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Unicode White_Space in UTF-8: ASCII blanks, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
size_t white_space_length(std::string_view text, size_t at)
{
    unsigned char c = text[at];
    if (c == ' ' || (c >= 0x09 && c <= 0x0d))
        return 1;
    auto rest = text.substr(at);
    if (rest.starts_with("\xC2\x85") || rest.starts_with("\xC2\xA0"))
        return 2;
    if (rest.starts_with("\xE1\x9A\x80") || rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")
        || rest.starts_with("\xE2\x80\xAF") || rest.starts_with("\xE2\x81\x9F") || rest.starts_with("\xE3\x80\x80"))
        return 3;
    if (rest.size() >= 3 && rest.starts_with("\xE2\x80") && static_cast<unsigned char>(rest[2]) >= 0x80
        && static_cast<unsigned char>(rest[2]) <= 0x8A)
        return 3;
    return 0;
}

std::string_view trim_white_space(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t length = white_space_length(text, start);
        if (!length)
            break;
        start += length;
    }
    text.remove_prefix(start);
    // From the end: step back over whole UTF-8 sequences.
    for (;;) {
        size_t cut = 0;
        for (size_t length = 1; length <= 3 && length <= text.size(); ++length) {
            if (white_space_length(text, text.size() - length) == length) {
                cut = length;
                break;
            }
        }
        if (!cut)
            break;
        text.remove_suffix(cut);
    }
    return text;
}

std::string_view last_component(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

void PendingOpen::replace(std::string path)
{
    std::scoped_lock lock(m_mutex);
    m_path = std::move(path);
}

std::optional<std::string> PendingOpen::take()
{
    std::scoped_lock lock(m_mutex);
    return std::exchange(m_path, std::nullopt);
}

std::string clean_argument(std::string_view argument)
{
    std::string_view text = trim_white_space(argument);
    while (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    return std::string(text);
}

bool is_note_or_notebook(std::string_view text)
{
    if (text.empty() || text.front() == '-')
        return false;
    std::string_view name = last_component(text);
    if (equals_ascii_nocase(name, ".notebook_data"))
        return true;
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot != 0 && equals_ascii_nocase(name.substr(dot + 1), "note"))
        return true;
    std::error_code error;
    std::filesystem::path folder { std::string(text) };
    return std::filesystem::is_directory(folder, error)
        && std::filesystem::is_regular_file(folder / ".notebook_data", error);
}

std::optional<std::string> first_note_argument(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        std::string cleaned = clean_argument(argument);
        if (is_note_or_notebook(cleaned))
            return cleaned;
    }
    return std::nullopt;
}

} // namespace tn::commands
