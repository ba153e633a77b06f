#pragma once

// Starting other programs. Always with an argument vector, never through a
// shell, and each in a process group of its own so that a program and
// whatever it starts can be ended together.

#include "records/result.h"

#include <chrono>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tn::platform {

class Processes {
public:
    virtual ~Processes() = default;

    // Starts `program` with `arguments` (not including the program itself)
    // and does not wait for it. A program named without a "/" is looked up
    // on PATH. Fails with the system's text ("... (os error N)") when the
    // program could not be started; succeeds only once it runs.
    virtual Result<void> start(const std::string& program, const std::vector<std::string>& arguments) = 0;

    // Runs `program` and waits for it to end, at most `time_limit`; past the
    // limit its process group is killed and the run fails. Answers the exit
    // status, or 128 + the signal that ended it.
    virtual Result<int> run(
        const std::string& program, const std::vector<std::string>& arguments, std::chrono::milliseconds time_limit)
        = 0;

    // Whether `program` names an executable file (PATH lookup for a bare name).
    virtual bool can_run(const std::string& program) const = 0;
};

// One finished run whose output was captured (see run_captured).
struct CapturedRun {
    int status = -1; // exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Why a program could not be started: the errno value and the system's text.
struct StartFailure {
    int error_number = 0;
    std::string text;
};

// Runs `program` with `arguments` in `folder` and waits for it: standard
// input is /dev/null, standard output and standard error are read whole
// (both pipes drained together, so a chatty program never blocks), the
// environment is the parent's with `extra_environment` ("NAME=value")
// added or replacing, and the program runs in a process group of its own.
// Never through a shell. Answers the run, or why it did not start.
std::variant<CapturedRun, StartFailure> run_captured(const std::string& program,
    const std::vector<std::string>& arguments, const std::string& folder,
    const std::vector<std::string>& extra_environment);

// Starts `program` (a path, or a bare name looked up on PATH) with all three
// standard streams on /dev/null, in a process group of its own whose id is
// the answered process id, and does not wait. The caller ends the group and
// reaps the process (kill_group_and_reap). Fails with the system's text.
Result<int> spawn_quiet(const std::string& program, const std::vector<std::string>& arguments);

// SIGKILL to the whole process group `pid`, then waits for `pid` itself, so
// that nothing it started outlives it. Does nothing for 0 or less.
void kill_group_and_reap(int pid);

// Whether the child `pid` has ended; reaps it when it has.
bool child_has_ended(int pid);

// The installed implementation (see installed.h), or the posix_spawn one.
std::shared_ptr<Processes> processes();

// The posix_spawn implementation.
std::shared_ptr<Processes> posix_processes();

} // namespace tn::platform
