/*
 * Finds notebooks and loose ".note" files by walking folder trees depth first with opendir and
 * readdir, and works out which roots to walk. detect_notebooks pops folders off a stack seeded by
 * outermost_roots, sorts each entry with skipped_name and entry_kind, and passes finds to a Walk,
 * which drops Home paths and duplicates, flags ignored ones and holds the result limit. The entry
 * count, result count and deadline in DetectLimits each end the walk early. Roots come from the
 * user's folders through env_path, or from /proc/self/mounts through parse_mounts and
 * fixed_drives; left_out_mounts names the mount points the walk must not enter.
 */
#include "src/home/detection.h"

#include "records/text/ascii.h"
#include "records/text/utf8.h"
#include "src/notebook/notebook_folder.h"
#include "src/platform/user_folders.h"
#include "src/state/home_file.h"
#include "src/state/state_files.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unordered_set>

namespace tn::home {

namespace {

using Clock = std::chrono::steady_clock;

// System, program, package and trash folders, and the per-user settings
// and cache folders, where no one keeps notes.
bool skipped_name(std::string_view name, bool in_root)
{
    // Compared ignoring ASCII case, so "windows" also matches "Windows". The root-only names below
    // are compared exactly.
    static constexpr std::array names { ".git", ".cache", "appdata", "windows", "programdata", "$recycle.bin",
        "node_modules", "program files", "Program Files (x86)", "System Volume Information", ".config", ".local" };
    static constexpr std::array root_names { "bin", "boot", "etc", "lib", "lib64", "opt", "sbin", "snap", "srv", "usr",
        "var" };
    for (std::string_view skip : names)
        if (text::ascii_iequals(name, skip))
            return true;
    // Case-sensitive prefix, so ".Trash-1000" and ".Trashes" are skipped but ".trash" is not.
    if (name.starts_with(".Trash"))
        return true;
    // These names are skipped only directly under "/", so a "bin" folder inside a project is still
    // walked.
    if (in_root)
        for (std::string_view skip : root_names)
            if (name == skip)
                return true;
    return false;
}

// Case-insensitive; folders with these names are pushed onto the stack last, so they pop and are
// walked before their ordinary siblings.
bool priority_name(std::string_view name)
{
    return text::ascii_iequals(name, "Downloads") || text::ascii_iequals(name, "Desktop")
        || text::ascii_iequals(name, "Documents");
}

// The text after the last dot; a name whose only dot leads has none.
std::string_view extension_of(std::string_view name)
{
    size_t dot = name.rfind('.');
    // ".note" has no extension; "a.b.note" gives "note".
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

// "x.note" gives "x"; a name with no dot, or only a leading one, comes back whole.
std::string stem_of(std::string_view name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string join(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    // A folder of "/" gives "/name" rather than "//name".
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string last_component(const std::string& path)
{
    std::string trimmed = path;
    // "/a/b/" gives "b". For "/" the last component is empty, so the path itself is returned.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    return name.empty() ? path : name;
}

// Prefix match must end on a separator: "/home/ab" is not inside "/home/a", while every absolute
// path is inside "/" because that root ends in '/'.
bool inside_or_equal(const std::string& path, const std::string& root)
{
    if (path == root)
        return true;
    if (!path.starts_with(root))
        return false;
    return root.back() == '/' || path[root.size()] == '/';
}

std::string strip_trailing_slashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

enum class EntryKind { File, Folder, LinkedFolder, Other };

EntryKind entry_kind(const std::string& path, unsigned char type)
{
    struct stat info { };
    // Some file systems report no type in readdir; lstat fills it in without following links, and
    // a link found this way falls through to the link case below.
    if (type == DT_UNKNOWN) {
        if (lstat(path.c_str(), &info) != 0)
            return EntryKind::Other;
        if (S_ISDIR(info.st_mode))
            return EntryKind::Folder;
        if (S_ISREG(info.st_mode))
            return EntryKind::File;
        if (!S_ISLNK(info.st_mode))
            return EntryKind::Other;
        type = DT_LNK;
    }
    if (type == DT_DIR)
        return EntryKind::Folder;
    if (type == DT_REG)
        return EntryKind::File;
    if (type == DT_LNK) {
        // A link to a folder is not entered; a link to a file is a file.
        if (stat(path.c_str(), &info) != 0)
            return EntryKind::File;
        return S_ISDIR(info.st_mode) ? EntryKind::LinkedFolder : EntryKind::File;
    }
    return EntryKind::Other;
}

// Collects results for one walk; m_limits is held by reference, so the DetectLimits passed in must
// outlive the Walk.
class Walk {
public:
    Walk(
        const std::vector<std::string>& ignored, const std::vector<std::string>& home_paths, const DetectLimits& limits)
        : m_ignored(ignored.begin(), ignored.end())
        , m_home(home_paths.begin(), home_paths.end())
        , m_limits(limits)
    {
    }

    // False when the result list is full.
    bool record(const char* kind, const std::string& path, std::string name)
    {
        // Once full, nothing more is taken, even a path not yet seen.
        if (m_results.size() >= m_limits.results)
            return false;
        // Paths already on Home are never reported, and m_found keeps a path reported twice (for
        // example through a linked folder and its target) to one entry. Ignored paths are still
        // reported, only flagged.
        if (!m_home.contains(path) && m_found.insert(path).second)
            m_results.push_back(app::DetectedItem { kind, path, std::move(name), m_ignored.contains(path) });
        // Returns false also when this very item filled the list, so the caller stops at once
        // instead of on the next find.
        return m_results.size() < m_limits.results;
    }

    // m_found holds every path recorded, in any order; m_results keeps the order of finding.
    std::vector<app::DetectedItem> m_results;
    std::unordered_set<std::string> m_found;

private:
    std::unordered_set<std::string> m_ignored;
    std::unordered_set<std::string> m_home;
    const DetectLimits& m_limits;
};

bool past(const std::optional<Clock::time_point>& deadline)
{
    return deadline && Clock::now() >= *deadline;
}

} // namespace

std::vector<std::string> outermost_roots(const std::vector<std::string>& candidates)
{
    std::vector<std::string> kept;
    for (const std::string& raw : candidates) {
        if (raw.empty())
            continue;
        std::string candidate = strip_trailing_slashes(raw);
        if (std::any_of(kept.begin(), kept.end(),
                [&](const std::string& root) { return inside_or_equal(candidate, strip_trailing_slashes(root)); }))
            continue;
        std::erase_if(
            kept, [&](const std::string& root) { return inside_or_equal(strip_trailing_slashes(root), candidate); });
        kept.push_back(raw);
    }
    return kept;
}

std::vector<app::DetectedItem> detect_notebooks(const std::vector<std::string>& roots,
    const std::vector<std::string>& ignored, const std::vector<std::string>& home_paths, const DetectLimits& limits,
    const ProgressSink& progress, const std::set<std::string>& not_entered)
{
    Walk walk(ignored, home_paths, limits);
    std::vector<std::string> stack = outermost_roots(roots);
    // The stack pops from the back, so reversing makes the first root walked first.
    std::reverse(stack.begin(), stack.end());
    uint64_t walked = 0;
    bool stop = false;
    Clock::time_point last_report = Clock::now();

    while (!stack.empty()) {
        std::string folder = std::move(stack.back());
        stack.pop_back();
        // The check comes after the pop so a stop set while listing the previous folder ends the
        // loop before another folder is opened.
        if (stop || past(limits.deadline))
            break;
        // Progress goes out for the first folder and then at most every 200 milliseconds, with the
        // folder about to be listed.
        if (progress && (walked == 0 || Clock::now() - last_report >= std::chrono::milliseconds(200))) {
            progress(app::DetectProgress { walked, walk.m_results.size(), folder });
            last_report = Clock::now();
        }

        DIR* listing = opendir(folder.c_str());
        // Unreadable folders are passed over silently.
        if (!listing)
            continue;
        const bool in_root = folder == "/";
        bool is_notebook = false;
        std::vector<std::string> loose_notes;
        std::vector<std::string> ordinary;
        std::vector<std::string> priority;
        while (dirent* entry = readdir(listing)) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            ++walked;
            // The entry limit counts every listed entry, skipped or not, across the whole walk;
            // reaching it stops the walk mid-folder.
            if (walked >= limits.entries || past(limits.deadline)) {
                stop = true;
                break;
            }
            if (skipped_name(name, in_root))
                continue;
            std::string path = join(folder, name);
            switch (entry_kind(path, entry->d_type)) {
            case EntryKind::File:
                if (text::ascii_iequals(name, notebook::kNotebookDataName))
                    is_notebook = true;
                else if (text::ascii_iequals(extension_of(name), "note"))
                    loose_notes.push_back(std::move(path));
                break;
            case EntryKind::Folder:
                // Mount points of left-out file systems are never entered.
                if (not_entered.contains(path))
                    break;
                (priority_name(name) ? priority : ordinary).push_back(std::move(path));
                break;
            case EntryKind::LinkedFolder:
                // Linked folders are never walked; one holding notebook data is still recorded as
                // a notebook, under the link's own path.
                if (notebook::has_notebook_data(path) && !walk.record("notebook", path, std::string(name)))
                    stop = true;
                break;
            case EntryKind::Other:
                break;
            }
            if (stop)
                break;
        }
        closedir(listing);

        // Priority folders are pushed after ordinary ones so they sit on top and pop first.
        // Subfolders of a notebook are still queued, so notebooks nested in notebooks are found.
        for (auto* list : { &ordinary, &priority })
            for (std::string& path : *list)
                stack.push_back(std::move(path));

        // A folder with loose notes but no data file of its own name is a notebook only if
        // notebook::has_notebook_data accepts it; otherwise each of its ".note" files is reported
        // singly. A notebook's notes are never reported separately.
        if (is_notebook || (!loose_notes.empty() && notebook::has_notebook_data(folder))) {
            if (!walk.record("notebook", folder, last_component(folder)))
                stop = true;
        } else {
            for (const std::string& note : loose_notes) {
                // A note's display name is its file name without the extension.
                if (!walk.record("note", note, stem_of(last_component(note)))) {
                    stop = true;
                    break;
                }
            }
        }
    }
    return std::move(walk.m_results);
}

std::optional<std::string> env_path(const char* name)
{
    const char* value = std::getenv(name);
    // Unset or non-UTF-8 values count as absent.
    if (!value || !text::is_valid_utf8(value))
        return std::nullopt;
    std::string_view text = value;
    auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    // Quotes are stripped after whitespace, so spaces inside the quotes remain part of the path.
    while (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

std::vector<std::string> detection_user_folders()
{
    std::vector<std::string> candidates;
    // USERPROFILE wins over the platform's home folder when set.
    std::string profile = env_path("USERPROFILE").value_or(platform::user_profile_dir().string());
    candidates.push_back(profile);
    candidates.push_back(join(profile, "Downloads"));
    for (const char* name : { "OneDrive", "OneDriveCommercial", "OneDriveConsumer" })
        if (auto path = env_path(name))
            candidates.push_back(*path);
    // Candidates that do not exist, or cannot be checked with stat, are dropped before nesting is
    // collapsed.
    std::erase_if(candidates, [](const std::string& path) {
        struct stat info { };
        return stat(path.c_str(), &info) != 0;
    });
    return outermost_roots(candidates);
}

std::vector<Mount> parse_mounts(std::string_view mounts_text)
{
    // Fields are separated by spaces; a space, tab, line feed or backslash
    // inside one is written as a three-digit octal escape.
    auto unescape = [](std::string_view field) {
        std::string text;
        for (size_t i = 0; i < field.size(); ++i) {
            // The test i + 3 < size ensures all three digits exist. Example: "\040" gives 0*64 +
            // 4*8 + 0 = 32, a space; a backslash not followed by three octal digits is kept as is.
            if (field[i] == '\\' && i + 3 < field.size()
                && std::all_of(
                    field.begin() + i + 1, field.begin() + i + 4, [](char c) { return c >= '0' && c <= '7'; })) {
                text += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
                i += 3;
            } else {
                text += field[i];
            }
        }
        return text;
    };
    std::vector<Mount> mounts;
    std::istringstream lines { std::string(mounts_text) };
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        // Lines with fewer than three fields are skipped; only the unescaped mount point and the
        // type are kept.
        if (fields >> device >> point >> type)
            mounts.push_back(Mount { unescape(point), type });
    }
    return mounts;
}

std::vector<Mount> read_mounts()
{
    // An unreadable file yields no mounts, so fixed_drives is empty and the full scan falls back
    // to the user folders.
    std::ifstream file("/proc/self/mounts");
    std::stringstream text;
    text << file.rdbuf();
    return parse_mounts(text.str());
}

namespace {

bool local_disk_type(std::string_view type)
{
    static constexpr std::array types { "ext2", "ext3", "ext4", "xfs", "btrfs", "vfat", "exfat", "ntfs", "ntfs3",
        "fuseblk", "f2fs", "jfs", "reiserfs", "zfs", "bcachefs", "hfsplus" };
    // Types are matched exactly; any type not listed counts as not a local disk.
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool removable_place(const std::string& point)
{
    return inside_or_equal(point, "/media") || inside_or_equal(point, "/run/media");
}

bool kept_mount(const Mount& mount)
{
    return local_disk_type(mount.type) && !removable_place(mount.point);
}

} // namespace

std::vector<std::string> fixed_drives(const std::vector<Mount>& mounts)
{
    std::vector<std::string> drives;
    for (const Mount& mount : mounts) {
        // Each point appears once, even when mounted several times.
        if (!kept_mount(mount) || std::find(drives.begin(), drives.end(), mount.point) != drives.end())
            continue;
        if (mount.point == "/")
            drives.insert(drives.begin(), mount.point);
        else
            drives.push_back(mount.point);
    }
    return drives;
}

std::set<std::string> left_out_mounts(const std::vector<Mount>& mounts)
{
    std::set<std::string> kept;
    for (const Mount& mount : mounts)
        if (kept_mount(mount))
            kept.insert(mount.point);
    std::set<std::string> left_out;
    // A point mounted over by a kept file system counts as kept.
    for (const Mount& mount : mounts)
        if (!kept.contains(mount.point))
            left_out.insert(mount.point);
    return left_out;
}

namespace {

Result<std::vector<app::DetectedItem>> run_scan(const state::AppState& paths, std::vector<std::string> roots,
    const DetectLimits& limits, const ProgressSink& progress)
{
    // Failing to load Home fails the scan; the ignored list is loaded without a failure case.
    app::HomeState home = TRY(state::load_home(paths));
    app::Ignored ignored = state::load_ignored(paths);
    std::vector<std::string> home_paths = notebook::home_item_paths(home.items);
    return detect_notebooks(roots, ignored.paths, home_paths, limits, progress, left_out_mounts(read_mounts()));
}

} // namespace

Result<std::vector<app::DetectedItem>> detect_notes_task(const state::AppState& paths, const ProgressSink& progress)
{
    // Quick scan: the user's folders, up to 300000 entries and 2000 results, with no time limit.
    return run_scan(paths, detection_user_folders(), DetectLimits { 300000, 2000, std::nullopt }, progress);
}

Result<std::vector<app::DetectedItem>> detect_notes_full_scan_task(
    const state::AppState& paths, const ProgressSink& progress)
{
    // Full scan: every fixed drive, up to 1000000 entries and 2000 results, ending after 60
    // seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::string> roots = fixed_drives(read_mounts());
    if (roots.empty())
        roots = detection_user_folders();
    return run_scan(paths, roots, DetectLimits { 1000000, 2000, deadline }, progress);
}

} // namespace tn::home
