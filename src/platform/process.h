#pragma once

// Starting other programs. Always with an argument vector, never through a
// shell, and each in a process group of its own so that a program and
// whatever it starts can be ended together.

#include "records/result.h"

#include <chrono>
#include <memory>
#include <string>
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

// The installed implementation (see installed.h), or the posix_spawn one.
std::shared_ptr<Processes> processes();

// The posix_spawn implementation.
std::shared_ptr<Processes> posix_processes();

} // namespace tn::platform
