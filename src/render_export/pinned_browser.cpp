/*
 * Downloads, checks and installs the pinned browser build in the render cache folder, and reports
 * progress as "render-download" events. fetch_pinned_browser streams the archive into a
 * "<version>.zip.part" file and hashes it with SHA-256 as it goes. If the hash matches the record,
 * it unpacks the archive into "<version>.tmp", renames that folder to "<version>" and deletes
 * every other folder beside it. start_pinned_download runs this on a detached thread, at most once
 * per process. The pinned record and the app handle are shared statics, each behind its own mutex,
 * and events are dropped until set_render_app_handle has stored a handle.
 */
#include "src/render_export/pinned_browser.h"

#include "config/pinned_browser.h"
#include "records/json/writer.h"
#include "src/archive/zip_reader.h"
#include "src/http/http_client.h"
#include "src/state/folders.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tn::render_export {

namespace {

std::mutex& pinned_lock()
{
    static std::mutex lock;
    return lock;
}

PinnedBuild& pinned_record()
{
    // Built once from the config record on first use; set_pinned_build can replace it later.
    static PinnedBuild build = [] {
        const auto& record = config::kPinnedBrowser;
        return PinnedBuild { std::string(record.version), std::string(record.url), std::string(record.archive_folder),
            std::string(record.executable), record.size, std::string(record.sha256) };
    }();
    return build;
}

platform::AppHandle*& app_handle_cell()
{
    static platform::AppHandle* handle = nullptr;
    return handle;
}

std::mutex& app_handle_lock()
{
    static std::mutex lock;
    return lock;
}

// Each byte becomes two lowercase digits, high half first, so 0xA3 gives "a3". The hash check
// compares whole strings, so the case of build.sha256 matters.
std::string hex(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

// An entry name that stays inside the unpacking folder: relative, no "..".
bool safe_entry_name(const std::string& name)
{
    // Rejects absolute names and backslashes; the loop then rejects any ".." part, so "a/../b"
    // fails while "a/b" passes.
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return false;
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}

Result<void> unpack(const fs::path& archive, const fs::path& folder)
{
    auto reader = archive::ZipReader::open_file(archive);
    if (!reader)
        return Error(reader.error().whole().text());
    auto zip = reader.release_value();
    auto more = zip->go_first();
    while (more && *more) {
        auto info = zip->current();
        if (!info)
            return Error("unpack: " + info.error().whole().text());
        if (!safe_entry_name(info->name))
            return Error("unpack: entry " + info->name + " leaves the folder");
        fs::path target = folder / info->name;
        std::error_code error;
        // A name ending in '/' is a folder; safe_entry_name has already refused empty names, so
        // back() has a character to read.
        bool is_folder = info->name.back() == '/';
        fs::create_directories(is_folder ? target : target.parent_path(), error);
        if (error)
            return Error("unpack: " + error.message());
        // Archives made on Unix keep the file's mode in the high half of the attributes.
        mode_t mode = (info->made_by >> 8) == 3 ? static_cast<mode_t>((info->external_attributes >> 16) & 07777) : 0;
        if (!is_folder) {
            // A Unix entry whose type bits mark a symlink stores the link's target as its bytes.
            bool is_link = (info->made_by >> 8) == 3 && ((info->external_attributes >> 16) & S_IFMT) == S_IFLNK;
            auto bytes = zip->read_entry();
            if (!bytes)
                return Error("unpack: " + bytes.error().whole().text());
            if (is_link) {
                // A link's target stays inside the folder too.
                if (!safe_entry_name(*bytes))
                    return Error("unpack: link " + info->name + " leaves the folder");
                fs::create_symlink(*bytes, target, error);
                if (error)
                    return Error("unpack: " + error.message());
            } else {
                // Without a Unix mode the file gets 0644. The chmod below applies the archive's
                // exact mode, because the mode given to open is narrowed by the umask.
                int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode ? mode : 0644);
                if (fd < 0)
                    return Error("unpack: cannot create " + target.string());
                ssize_t written = ::write(fd, bytes->data(), bytes->size());
                ::close(fd);
                if (written != static_cast<ssize_t>(bytes->size()))
                    return Error("unpack: cannot write " + target.string());
                if (mode)
                    ::chmod(target.c_str(), mode);
            }
        } else if (mode) {
            ::chmod(target.c_str(), mode | S_IRWXU);
        }
        more = zip->go_next();
    }
    // go_first and go_next yield false at the end of the archive, which ends the loop normally;
    // only an error reaches here.
    if (!more)
        return Error("unpack: " + more.error().whole().text());
    return {};
}

} // namespace

const PinnedBuild& pinned_build()
{
    std::scoped_lock lock(pinned_lock());
    return pinned_record();
}

void set_pinned_build(PinnedBuild build)
{
    std::scoped_lock lock(pinned_lock());
    pinned_record() = std::move(build);
}

fs::path render_folder()
{
    return state::cache_dir("render");
}

fs::path pinned_executable(const PinnedBuild& build)
{
    return render_folder() / build.version / build.archive_folder / build.executable;
}

Result<void> fetch_pinned_browser()
{
    // A copy, so a set_pinned_build during the download cannot change the URL, size or hash half
    // way.
    PinnedBuild build = pinned_build();
    fs::path folder = render_folder();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return Error("create " + folder.string() + ": " + error.message());
    fs::path part = folder / (build.version + ".zip.part");
    FILE* file = std::fopen(part.c_str(), "wb");
    if (!file)
        return Error("create " + part.string());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);

    // These counters are captured by reference in on_body, which runs during the get call below.
    uint64_t received = 0;
    uint64_t last_percent = 0;
    bool write_failed = false;
    http::HttpGet request;
    request.url = build.url;
    request.time_limit = std::chrono::milliseconds(0);
    request.connect_limit = std::chrono::seconds(15);
    request.stall = std::chrono::seconds(60);
    request.on_body = [&](std::string_view chunk) {
        if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
            // The flag is what tells the code after get that the part file is incomplete.
            write_failed = true;
            return false;
        }
        EVP_DigestUpdate(digest.get(), chunk.data(), chunk.size());
        received += chunk.size();
        // Capped at 99 so that only "done" reports 100. For example, 50 MB received of a 200 MB
        // size gives 25. An event goes out only when the percent changes.
        uint64_t percent = std::min<uint64_t>(received * 100 / build.size, 99);
        if (percent != last_percent) {
            last_percent = percent;
            emit_render_download("running", percent);
        }
        return true;
    };
    auto outcome = http::http_client()->get(request);
    // The file is closed before the outcome is looked at, so each failure path below can remove
    // the part file.
    bool closed = std::fclose(file) == 0;
    auto drop_part = [&] { fs::remove(part, error); };
    if (write_failed || !closed) {
        drop_part();
        return Error("write " + part.string());
    }
    auto* reply = std::get_if<http::HttpReply>(&outcome);
    if (!reply || reply->status < 200 || reply->status >= 300) {
        drop_part();
        return Error(reply ? "download: status " + std::to_string(reply->status) : std::string("download: no answer"));
    }
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int sum_size = 0;
    EVP_DigestFinal_ex(digest.get(), sum, &sum_size);
    // The hash is checked before anything is unpacked, so a damaged or different archive never
    // reaches the install folder.
    if (hex(sum, sum_size) != build.sha256) {
        drop_part();
        return Error("the download does not match the pinned hash");
    }

    // Unpacking into ".tmp" and then renaming keeps a half-unpacked tree away from the path that
    // pinned_executable builds.
    fs::path unpacking = folder / (build.version + ".tmp");
    fs::remove_all(unpacking, error);
    if (auto unpacked = unpack(part, unpacking); !unpacked) {
        fs::remove_all(unpacking, error);
        drop_part();
        return unpacked;
    }
    fs::path installed = folder / build.version;
    // The old install is removed first because a rename onto a non-empty folder fails.
    fs::remove_all(installed, error);
    fs::rename(unpacking, installed, error);
    if (error)
        return Error("rename " + unpacking.string() + ": " + error.message());
    drop_part();
    // Every other folder in the render folder goes, including older versions and a leftover
    // ".tmp"; plain files such as other versions' ".part" files stay.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_directory(error) && entry.path().filename() != build.version)
            fs::remove_all(entry.path(), error);
    return {};
}

void prefetch_pinned_browser()
{
    emit_render_download("running", 0);
    if (auto fetched = fetch_pinned_browser(); !fetched) {
        std::cerr << "tessarine-render: could not get the pinned browser: " << fetched.error().text() << std::endl;
        emit_render_download("error", 0);
        return;
    }
    emit_render_download("done", 100);
}

void start_pinned_download()
{
    // Set on the first call even if that download fails, so a failed download is not tried again
    // in this process.
    static std::atomic<bool> started { false };
    if (started.exchange(true))
        return;
    // Detached: the caller returns at once, and the outcome is seen only through events and
    // stderr.
    std::thread(prefetch_pinned_browser).detach();
}

void set_render_app_handle(platform::AppHandle* handle)
{
    // Only the first non-null handle is kept; later calls change nothing.
    std::scoped_lock lock(app_handle_lock());
    if (!app_handle_cell())
        app_handle_cell() = handle;
}

void emit_render_download(const std::string& state, uint64_t percent)
{
    platform::AppHandle* handle = nullptr;
    {
        std::scoped_lock lock(app_handle_lock());
        // The handle is copied under the lock and used outside it, so a slow emit does not block
        // set_render_app_handle.
        handle = app_handle_cell();
    }
    if (!handle)
        return;
    // For example {"state":"running","percent":25}; append_string_literal quotes and escapes the
    // state.
    std::string payload = "{\"state\":";
    json::append_string_literal(payload, state);
    payload += ",\"percent\":" + std::to_string(percent) + "}";
    handle->emit_json("render-download", payload, platform::EventTarget::Everywhere);
}

} // namespace tn::render_export
