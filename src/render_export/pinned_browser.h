#pragma once

// The pinned headless build: where it lies once unpacked in the render cache
// folder, its download (checked against the pinned digest while it arrives,
// unpacked beside and renamed into place, so a search never sees half a
// build), and the "render-download" progress events.

#include "records/result.h"
#include "src/platform/app_handle.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace tn::render_export {

struct PinnedBuild {
    std::string version;
    std::string url;
    std::string archive_folder;
    std::string executable;
    uint64_t size = 0;
    std::string sha256;

    // A build is fetched only when its record is complete.
    bool available() const { return !version.empty() && !url.empty() && !sha256.empty() && size > 0; }
};

// The record in use: the built-in one, or a test's (set_pinned_build).
const PinnedBuild& pinned_build();
void set_pinned_build(PinnedBuild build);

// The render cache folder: cache_dir("render").
std::filesystem::path render_folder();
// render folder / version / archive folder / executable.
std::filesystem::path pinned_executable(const PinnedBuild& build);

// Downloads, checks and unpacks the pinned build; then removes every other
// folder of the render folder (old versions, leftovers, the profile).
Result<void> fetch_pinned_browser();

// Starts the download on a detached thread, at most once per process run.
void start_pinned_download();

// The download thread's body: events "running" 0, then "done" 100 or a
// standard-error line and "error" 0.
void prefetch_pinned_browser();

// The application handle events go through (it lives as long as the
// program); the first one handed over stays.
void set_render_app_handle(platform::AppHandle* handle);
void emit_render_download(const std::string& state, uint64_t percent);

} // namespace tn::render_export
