#pragma once

// The headless print browser: which executable to run, starting it with a
// DevTools pipe (no port), keeping it a minute for the next job, and stopping
// it when it has rested too long, when a job fails, when the user cancels
// and when the program exits. It is tied to this process: the kernel ends it
// when the process ends, however that happens.

#include "records/result.h"
#include "src/render_export/devtools_pipe.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tn::render_export {

// One running browser, owned by one holder at a time (a job's slot or the
// kept-browser slot). pid is also its process group.
struct PrintBrowser {
    int pid = 0;
    std::shared_ptr<DevToolsPipe> pipe;
};

// TESSARINE_BROWSER when it names a file; the pinned build when it is
// unpacked (starting its download in the background when allowed and
// `may_download`); then the Chromium-based browsers on PATH. Nothing when
// none is there.
std::optional<std::filesystem::path> find_print_browser(bool may_download = true);

// The folder every print browser uses as its profile.
std::filesystem::path browser_profile_folder();

// Starts `exe` headless with the DevTools pipe and waits until it answers on
// it; records its process id as serving the running job.
Result<PrintBrowser> launch_headless_browser(const std::filesystem::path& exe);

// For a job: the kept browser when it came from `exe` and still answers,
// else a new one (after one failed launch, stale browsers on our profile are
// ended and the launch is tried once more, unless `job` was cancelled). A
// browser being started ahead is waited for (no longer than its launch can
// take) and then taken from the kept slot.
Result<PrintBrowser> obtain_print_browser(const std::filesystem::path& exe, uint64_t job = 0);

// Starts `exe` ahead of the next job on a thread of its own, to be kept as
// if a job had used it (the idle limit counts from its start). Does nothing
// and answers false when a browser is kept or already being started ahead.
// A failed start is dropped quietly: the job then launches one as usual.
bool start_print_browser_ahead(const std::filesystem::path& exe);

// Puts a browser that served a job well into the kept-browser slot for the
// next job, releasing the one kept before, and starts the idle reaper once.
void keep_print_browser(PrintBrowser browser, const std::filesystem::path& exe);

// SIGKILL to the browser's process group, at once; the owner reaps it later.
void kill_browser_process(uint32_t pid);
// Stops one browser completely and reaps it: asks it to close, gives it the
// close wait, then kills its process group. Never fails, never waits longer.
void shutdown_print_browser(PrintBrowser& browser);
// Empties the kept-browser slot and stops its browser, ends a browser being
// started ahead, and kills a browser still serving a job (at exit).
void close_kept_browser();
// The kept browser's process id, 0 when none is kept (for tests and benchmarks).
int kept_browser_pid();

// Ends every process of this user whose command line holds
// --user-data-dir=<profile>: browsers an earlier run left behind.
void end_stale_browsers(const std::filesystem::path& profile);

} // namespace tn::render_export
