/*
 * Keeps one pending path behind a mutex, where replace overwrites it and take hands it out and
 * empties it. It also cleans command-line arguments and picks the first one that names a note or
 * notebook. A name counts when it is a ".notebook_data" file, ends in ".note" in any letter case,
 * or is a folder holding a regular ".notebook_data" file.
 */
#include "src/commands/pending_open.h"

#include "records/text/ascii.h"
#include "records/text/white_space.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace tn::commands {

namespace {

std::string_view last_component(std::string_view path)
{
    // Trailing slashes are dropped first, so "a/b/" gives "b"; only '/' counts as a separator.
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
    // exchange returns the held path and leaves nothing behind, so a second take gives nullopt
    // until replace is called again.
    return std::exchange(m_path, std::nullopt);
}

std::string clean_argument(std::string_view argument)
{
    std::string_view text = text::trim_white_space(argument);
    // Outer white space is trimmed first, then any number of quotes at either end, so `
    // "C:/x.note" ` gives `C:/x.note`; white space inside the quotes is kept.
    while (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    return std::string(text);
}

bool is_note_or_notebook(std::string_view text)
{
    // Empty text, or text starting with '-' (an option), never counts.
    if (text.empty() || text.front() == '-')
        return false;
    std::string_view name = last_component(text);
    if (text::ascii_iequals(name, ".notebook_data"))
        return true;
    size_t dot = name.rfind('.');
    // dot != 0 keeps a bare ".note" from counting, while "x.NOTE" does.
    if (dot != std::string_view::npos && dot != 0 && text::ascii_iequals(name.substr(dot + 1), "note"))
        return true;
    std::error_code error;
    std::filesystem::path folder { std::string(text) };
    // The error_code forms do not throw, so a path that cannot be read simply does not count.
    return std::filesystem::is_directory(folder, error)
        && std::filesystem::is_regular_file(folder / ".notebook_data", error);
}

std::optional<std::string> first_note_argument(const std::vector<std::string>& arguments)
{
    // Arguments are tried in order, and the cleaned form of the first match is returned.
    for (const std::string& argument : arguments) {
        std::string cleaned = clean_argument(argument);
        if (is_note_or_notebook(cleaned))
            return cleaned;
    }
    return std::nullopt;
}

} // namespace tn::commands
