/*
 * Keeps updates.json. Versions are compared as runs of digits, and every read prunes notes older
 * than the kept floor. Recording and taking an announcement each read the log, change it and write
 * it whole through the atomic state writer. A recorded note becomes both the pending note and the
 * newest history entry; taking clears it once a version at or past it runs.
 */
#include "src/state/update_log.h"

#include "records/text/ascii.h"
#include "src/state/state_files.h"

#include <algorithm>
#include <cctype>

namespace tn::state {

namespace {

constexpr size_t history_limit = 40;
constexpr std::string_view oldest_kept = "1.2.0";

// Each run of digits becomes one number and any other character only separates runs, so "1.2-rc3"
// gives 1, 2, 3. ASCII space and leading v or V are dropped first.
std::vector<uint64_t> version_numbers(std::string_view text)
{
    text = text::trim_ascii_space(text);
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V'))
        text.remove_prefix(1);
    std::vector<uint64_t> numbers;
    size_t i = 0;
    while (i < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        uint64_t value = 0;
        bool overflow = false;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            uint64_t digit = static_cast<uint64_t>(text[i] - '0');
            // Checks before multiplying so value * 10 + digit cannot wrap. Once set, overflow
            // keeps the run's later digits from being added, and the run becomes 0.
            if (value > (UINT64_MAX - digit) / 10)
                overflow = true;
            else
                value = value * 10 + digit;
        }
        numbers.push_back(overflow ? 0 : value);
    }
    return numbers;
}

bool older_than_kept(const app::UpdateNote& note)
{
    return compare_versions(note.version, oldest_kept) < 0;
}

} // namespace

std::strong_ordering compare_versions(std::string_view a, std::string_view b)
{
    std::vector<uint64_t> left = version_numbers(a);
    std::vector<uint64_t> right = version_numbers(b);
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        uint64_t l = i < left.size() ? left[i] : 0;
        uint64_t r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l <=> r;
    }
    return std::strong_ordering::equal;
}

app::UpdateLog read_update_log(const AppState& paths)
{
    app::UpdateLog log = app::default_update_log();
    if (auto bytes = read_state_bytes(paths.root / "updates.json")) {
        if (auto parsed = app::read_update_log(*bytes))
            log = parsed.release_value();
    }
    // The file is rewritten only when pruning actually dropped a note, so an ordinary read writes
    // nothing.
    size_t removed = std::erase_if(log.history, older_than_kept);
    if (log.pending && older_than_kept(*log.pending)) {
        log.pending.reset();
        ++removed;
    }
    if (removed > 0)
        (void)write_update_log(paths, log);
    return log;
}

Result<void> write_update_log(const AppState& paths, const app::UpdateLog& log)
{
    TRY(ensure_app_dirs(paths));
    // Atomic, so a crash in the middle cannot lose the history.
    return write_state_file(paths.root / "updates.json", app::write_update_log_pretty(log));
}

std::vector<app::UpdateNote> update_note_history(const AppState& paths)
{
    return read_update_log(paths).history;
}

Result<void> record_update_note(
    const AppState& paths, std::string_view version, std::string_view notes, std::string_view date)
{
    std::string trimmed_version(text::trim_ascii_space(version));
    if (trimmed_version.empty())
        return {};
    app::UpdateNote note { trimmed_version, std::string(text::trim_ascii_space(notes)), std::string(date) };
    app::UpdateLog log = read_update_log(paths);
    // Recording either of these versions drops every earlier note, even when the new notes are
    // empty.
    if (trimmed_version == "1.1.0" || trimmed_version == "1.2.0")
        log.history.clear();
    // Empty notes leave the history alone and only cancel a pending announcement of the same
    // version.
    if (!note.notes.empty()) {
        std::erase_if(log.history, [&](const app::UpdateNote& old) { return old.version == trimmed_version; });
        log.history.insert(log.history.begin(), note);
        if (log.history.size() > history_limit)
            log.history.resize(history_limit);
        log.pending = note;
    } else if (log.pending && log.pending->version == trimmed_version) {
        log.pending.reset();
    }
    return write_update_log(paths, log);
}

Result<std::optional<app::UpdateNote>> take_update_announcement(const AppState& paths, std::string_view running)
{
    app::UpdateLog log = read_update_log(paths);
    if (!log.pending)
        return std::optional<app::UpdateNote>();
    // A running version below the pending one means the update has not been installed yet: the
    // note stays pending and nothing is written. At or past it, the note is cleared and written
    // away, and only an exact match returns it.
    auto order = compare_versions(running, log.pending->version);
    if (order < 0)
        return std::optional<app::UpdateNote>();
    std::optional<app::UpdateNote> note = std::move(log.pending);
    log.pending.reset();
    TRY(write_update_log(paths, log));
    if (order > 0)
        return std::optional<app::UpdateNote>();
    return note;
}

} // namespace tn::state
