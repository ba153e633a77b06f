#pragma once

// The upload record of one AI notebook (which sources this program sent
// there, with the content hash of each), the staging of files for the page,
// content hashes, source names, the progress event and the cancel flag.

#include "records/result.h"
#include "src/platform/app_handle.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace tn::gnotebook {

struct Manifest {
    std::map<std::string, std::string> files; // source name -> content hash ("" when none)
    std::set<std::string> legacy; // hashes known without a name (the older form)
    std::set<std::string> files_added; // names that came from the media list
    friend bool operator==(const Manifest&, const Manifest&) = default;
};

// <cache>/gnb/<id>.json
std::filesystem::path gnb_record_path(std::string_view id);
// Never fails: missing, unreadable or malformed files read as empty.
Manifest read_gnb_record(std::string_view id);
// Compact JSON, written atomically (a torn record would make every source
// look new); failures are not reported.
void write_gnb_record(std::string_view id, const Manifest& record);
std::string gnb_record_json(const Manifest& record);
Manifest parse_gnb_record(std::string_view bytes);

// A copy of the file under the sanitised name in a fresh
// <cache>/gnb/up-<pid>-<n>/ folder. A copy under 500 bytes is
// "The exported PDF for <name> is empty.".
Result<std::filesystem::path> gnb_staging_dir(const std::filesystem::path& source, const std::string& name);

// SHA-256 of the file as 64 lower-case hexadecimal digits, read in 64 KiB blocks.
Result<std::string> file_sha256_hex(const std::filesystem::path& path);

// Trimmed; ".pdf" added unless it ends so in any case.
std::string pdf_source_name(std::string_view name);
// < > : " / \ | ? * and NUL become "_"; the length stays.
std::string sanitize_file_name(std::string_view name);

// "gnb-progress" {done, total, name} to every webview; ignored without an app.
void emit_gnb_progress(platform::AppHandle* app, uint64_t done, uint64_t total, const std::string& name);

} // namespace tn::gnotebook
