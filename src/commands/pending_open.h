#pragma once

// The note or notebook named at launch (or by a later start) that the front
// end has not taken yet.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::commands {

class PendingOpen {
public:
    PendingOpen() = default;
    explicit PendingOpen(std::optional<std::string> path)
        : m_path(std::move(path))
    {
    }

    void replace(std::string path);
    // Takes the path out, leaving nothing behind.
    std::optional<std::string> take();

private:
    std::mutex m_mutex;
    std::optional<std::string> m_path;
};

// Trims white space, then every double quote at either end.
std::string clean_argument(std::string_view argument);
// Whether the text names a note (extension "note") or a notebook (a
// ".notebook_data" file, or a folder holding one).
bool is_note_or_notebook(std::string_view text);
// The first cleaned argument that names a note or notebook.
std::optional<std::string> first_note_argument(const std::vector<std::string>& arguments);

} // namespace tn::commands
