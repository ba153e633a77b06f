#pragma once

// The system steps whose order makes a replacement survive a power cut: the
// new file's bytes reach the device, the rename puts the file under the
// target's name, and then the folder, which holds that name, reaches the
// device too. Without the last step a crash soon after a save can bring the
// old file back. Every writer in this area goes through these calls, so a
// test can install a recording fake (platform::ScopedInstall<FileSteps>)
// and see the order; production uses the system calls.

#include <filesystem>
#include <memory>

namespace tn::atomic {

enum class Overwrite { No, Yes };

class FileSteps {
public:
    virtual ~FileSteps() = default;
    // Each answers 0 or an errno value.
    virtual int sync_file(int descriptor);
    // With Overwrite::No an existing `to` fails with EEXIST.
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to, Overwrite overwrite);
    virtual int sync_folder(const std::filesystem::path& folder);
};

// The installed steps, else the system's.
std::shared_ptr<FileSteps> file_steps();

} // namespace tn::atomic
