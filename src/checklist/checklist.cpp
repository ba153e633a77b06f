/*
 * Keeps the checklist on disk as Markdown, at the settings' path or root/checklist.md, while
 * callers exchange JSON documents. Saving turns JSON into "- [ ]", "- [x]" and plain "- " lines.
 * Loading reads the Markdown back with fresh clock-based ids, or returns the file untouched when
 * it already holds JSON. When that file is absent, blank or not UTF-8, loading reads the old
 * checklist.json. It then moves that file to Markdown and deletes it only after the write
 * succeeds.
 */
#include "src/checklist/checklist.h"

#include "records/text/utf8.h"
#include "records/text/white_space.h"
#include "src/platform/user_folders.h"
#include "src/state/state_files.h"

#include <chrono>

namespace tn::checklist {

namespace fs = std::filesystem;

namespace {

// 2^48 - 1: ids stay short and exact in the window's number-free handling.
constexpr uint64_t id_modulus = 281474976710655ull;

// A clock before the epoch is clamped to 0, so the unsigned cast never wraps.
uint64_t clock_ns()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    return ns < 0 ? 0 : static_cast<uint64_t>(ns);
}

bool blank(std::string_view text)
{
    return text::trim_white_space(text).empty();
}

// The four letters after the dot are OR-ed with 0x20, so ".JSON" and ".Json" also match.
bool has_json_extension(const fs::path& path)
{
    std::string extension = path.extension().string();
    if (extension.size() != 5)
        return false;
    for (size_t i = 1; i < 5; ++i)
        extension[i] = static_cast<char>(extension[i] | 0x20);
    return extension == ".json";
}

std::string_view trim_leading_space(std::string_view text)
{
    size_t start = text.find_first_not_of(" \t\r\n\f\v");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

} // namespace

fs::path checklist_md_path(const state::AppState& paths)
{
    // Settings are read on every call. A blank configured path falls back to root/checklist.md.
    app::Settings settings = state::load_settings(paths);
    if (settings.checklist_path) {
        std::string path(text::trim_white_space(*settings.checklist_path));
        if (!path.empty())
            return path;
    }
    return paths.root / "checklist.md";
}

Result<std::string> checklist_to_markdown(std::string_view json_text)
{
    app::ChecklistDoc doc = TRY(app::read_checklist(json_text));
    std::string markdown = "# Checklist\n\n";
    for (const app::ChecklistItem& item : doc.items) {
        std::string text = item.text;
        // Line breaks become spaces so that one item stays one Markdown line and reads back as one
        // item.
        for (char& c : text)
            if (c == '\r' || c == '\n')
                c = ' ';
        text = std::string(text::trim_white_space(text));
        if (text.empty())
            continue;
        // Markdown carries no ids, and blank items are dropped, so reading the text back assigns
        // new ids.
        markdown += item.note ? "- " : item.done ? "- [x] " : "- [ ] ";
        markdown += text;
        markdown += '\n';
    }
    return markdown;
}

app::ChecklistDoc checklist_from_markdown(std::string_view markdown, uint64_t clock)
{
    app::ChecklistDoc doc;
    auto add = [&](std::string text, bool done, bool note) {
        if (text.empty())
            return;
        // The clock rarely advances between two lines; the position keeps
        // the ids of one answer distinct.
        std::string id = std::to_string(clock % id_modulus + doc.items.size());
        doc.items.push_back(app::ChecklistItem { std::move(id), std::move(text), done, note });
    };
    size_t start = 0;
    // The last line needs no trailing newline. After it, start becomes size + 1 and the loop ends.
    while (start <= markdown.size()) {
        size_t end = markdown.find('\n', start);
        std::string_view raw
            = markdown.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? markdown.size() + 1 : end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        std::string line(text::trim_white_space(raw));
        // Headings are skipped, so the "# Checklist" line written by checklist_to_markdown is
        // dropped on reading.
        if (line.empty() || line.front() == '#')
            continue;
        std::string_view view = line;
        // The bracketed forms are tested before the bare "-" so that their marks are not kept as
        // text.
        if (view.starts_with("- [ ]")) {
            add(std::string(text::trim_white_space(view.substr(5))), false, false);
        } else if (view.starts_with("- [x]") || view.starts_with("- [X]")) {
            add(std::string(text::trim_white_space(view.substr(5))), true, false);
        } else if (view.starts_with("-")) {
            std::string rest(text::trim_white_space(view.substr(1)));
            // Any one character in brackets after a dash, such as "-[-] x", gives an open item
            // "x".
            if (rest.size() >= 3 && rest[0] == '[' && rest[2] == ']')
                add(std::string(text::trim_white_space(std::string_view(rest).substr(3))), false, false);
            else
                add(rest, false, true);
        } else {
            // Any other text line becomes a note.
            add(line, false, true);
        }
    }
    return doc;
}

std::string checklist_to_json(const app::ChecklistDoc& doc)
{
    return app::write_checklist_pretty(doc);
}

std::string checklist_load(const state::AppState& paths)
{
    fs::path path = checklist_md_path(paths);
    std::error_code missing;
    (void)fs::status(path, missing);
    if (!missing) {
        std::string text = state::read_state_bytes(path).value_or("");
        // Text that is not UTF-8 is treated as blank and falls through to the legacy file.
        if (!text::is_valid_utf8(text))
            text.clear();
        if (!blank(text)) {
            // Text with a .json extension or a leading "{" is returned unchanged and is not
            // checked here.
            if (has_json_extension(path) || trim_leading_space(text).starts_with("{"))
                return text;
            // Ids come from the clock at each load, so they differ from one load to the next.
            return checklist_to_json(checklist_from_markdown(text, clock_ns()));
        }
    }

    fs::path legacy = paths.root / "checklist.json";
    auto bytes = state::read_state_bytes(legacy);
    if (!bytes)
        return "";
    auto doc = app::read_checklist(*bytes);
    if (!doc)
        return "";
    std::string json = checklist_to_json(doc.value());
    // The legacy file is removed only when both the conversion and the write succeed. Otherwise it
    // is read again at the next load.
    if (auto markdown = checklist_to_markdown(json); markdown && state::write_state_file(path, markdown.value())) {
        std::error_code ignored;
        fs::remove(legacy, ignored);
    }
    return json;
}

Result<void> checklist_save(const state::AppState& paths, std::string_view json_text)
{
    std::string markdown = TRY(checklist_to_markdown(json_text));
    return state::write_state_file(checklist_md_path(paths), markdown);
}

} // namespace tn::checklist
