/*
 * Keeps each notebook's upload record in <cache>/gnb/<id>.json and stages upload copies beside it.
 * parse_gnb_record reads either the older bare array of hashes, kept in legacy, or an object with
 * files, legacy and files_added. gnb_record_json writes only the object form, so reading and
 * writing back converts an old record. gnb_staging_dir gives each staged copy its own up-<pid>-<n>
 * folder from a process-wide counter, so stagings of the same name never share a folder within one
 * process.
 */
#include "src/gnotebook/record.h"

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "records/text/ascii.h"
#include "records/text/white_space.h"
#include "src/atomic/atomic_write.h"
#include "src/atomic/sha256.h"
#include "src/state/app_paths.h"
#include "src/state/folders.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace tn::gnotebook {

namespace fs = std::filesystem;

namespace {

fs::path gnb_folder()
{
    return state::cache_dir("gnb");
}

// Shared by all threads and never reset, so fetch_add hands each staging a distinct number.
std::atomic<uint64_t> g_upload_folders { 0 };

// A set yields its strings sorted and without duplicates, so the written arrays are too.
json::Value texts(const std::set<std::string>& set)
{
    json::Array out;
    for (const std::string& text : set)
        out.emplace_back(text);
    return json::Value(std::move(out));
}

// A missing key or a non-array gives an empty set, and non-string items are skipped instead of
// failing the record.
std::set<std::string> text_set(const json::Value* value)
{
    std::set<std::string> out;
    if (!value || !value->is_array())
        return out;
    for (const json::Value& item : value->as_array()) {
        if (item.is_string())
            out.insert(item.as_string());
    }
    return out;
}

} // namespace

fs::path gnb_record_path(std::string_view id)
{
    return gnb_folder() / (std::string(id) + ".json");
}

// Unparsable bytes give an empty record. In the bare-array form, a single non-string element
// discards everything: ["ab", 3] gives an empty record, not legacy {"ab"}.
Manifest parse_gnb_record(std::string_view bytes)
{
    Manifest record;
    auto parsed = json::parse(bytes);
    if (!parsed)
        return record;
    const json::Value& value = parsed.value();
    if (value.is_array()) {
        for (const json::Value& item : value.as_array()) {
            if (!item.is_string())
                return Manifest {};
            record.legacy.insert(item.as_string());
        }
        return record;
    }
    if (!value.is_object())
        return record;
    // Entries whose hash isn't a string are dropped; legacy and files_added are read independently
    // of files.
    if (const json::Value* files = value.find("files"); files && files->is_object()) {
        for (const auto& [name, hash] : files->as_object()) {
            if (hash.is_string())
                record.files[name] = hash.as_string();
        }
    }
    record.legacy = text_set(value.find("legacy"));
    record.files_added = text_set(value.find("files_added"));
    return record;
}

Manifest read_gnb_record(std::string_view id)
{
    auto bytes = atomic::read_file_bytes(gnb_record_path(id));
    if (!bytes)
        return Manifest {};
    return parse_gnb_record(*bytes);
}

std::string gnb_record_json(const Manifest& record)
{
    json::Object files;
    for (const auto& [name, hash] : record.files)
        files.set(name, json::Value(hash));
    // The keys in this order, which an object value (kept in byte order)
    // would not give.
    return "{\"files\":" + json::write_compact(json::Value(std::move(files)))
        + ",\"legacy\":" + json::write_compact(texts(record.legacy))
        + ",\"files_added\":" + json::write_compact(texts(record.files_added)) + "}";
}

// A folder that can't be made shows up as a failed write, which is ignored like any other.
void write_gnb_record(std::string_view id, const Manifest& record)
{
    std::error_code error;
    fs::create_directories(gnb_folder(), error);
    (void)atomic::write_file_atomic(gnb_record_path(id), gnb_record_json(record), atomic::Backup::No);
}

Result<fs::path> gnb_staging_dir(const fs::path& source, const std::string& name)
{
    // fetch_add returns the value before the increment, so the first staging in a process is
    // up-<pid>-0.
    uint64_t n = g_upload_folders.fetch_add(1);
    fs::path folder = gnb_folder() / ("up-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return Error(state::os_error_text(error.value()));
    // The page receives the file under this sanitised name; overwrite_existing lets a leftover
    // file of that name be replaced.
    fs::path target = folder / sanitize_file_name(name);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    if (error)
        return Error(state::os_error_text(error.value()));
    uintmax_t size = fs::file_size(target, error);
    if (error)
        return Error(state::os_error_text(error.value()));
    // A copy under 500 bytes is taken as an empty export; the staged copy stays where it is.
    if (size < 500)
        return Error("The exported PDF for " + name + " is empty.");
    return target;
}

Result<std::string> file_sha256_hex(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // errno may be zero when the stream fails, and ENOENT is reported then.
    if (!in)
        return Error(state::os_error_text(errno ? errno : ENOENT));
    atomic::Sha256 hash;
    std::vector<char> block(65536);
    // A short last read sets eof with got > 0, and that block is hashed before the loop ends. A
    // file whose size is an exact multiple of 64 KiB ends on a read with got == 0.
    for (;;) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        std::streamsize got = in.gcount();
        if (got > 0)
            hash.update(block.data(), static_cast<size_t>(got));
        if (in.bad())
            return Error(state::os_error_text(EIO));
        if (got == 0 || in.eof())
            break;
    }
    return atomic::hex_lower(hash.finish());
}

std::string pdf_source_name(std::string_view name)
{
    std::string trimmed(text::trim_white_space(name));
    std::string lower = text::ascii_lower(trimmed);
    // The suffix test ignores case but keeps the original text: "Notes.PDF" stays as is, while "
    // Plan " becomes "Plan.pdf".
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".pdf") == 0)
        return trimmed;
    return trimmed + ".pdf";
}

std::string sanitize_file_name(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
        case '\0':
            c = '_';
            break;
        default:
            break;
        }
    }
    return out;
}

// The name passes through the JSON writer so quotes and control characters are escaped; done and
// total are bare numbers.
void emit_gnb_progress(platform::AppHandle* app, uint64_t done, uint64_t total, const std::string& name)
{
    if (!app)
        return;
    std::string payload = "{\"done\":" + std::to_string(done) + ",\"total\":" + std::to_string(total)
        + ",\"name\":" + json::write_compact(json::Value(name)) + "}";
    app->emit_json("gnb-progress", payload, platform::EventTarget::Everywhere);
}

} // namespace tn::gnotebook
