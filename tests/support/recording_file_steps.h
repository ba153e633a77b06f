#pragma once

// The system's file steps, each also written down in order ("sync file",
// "rename <from> -> <to>", "sync folder <folder>"), so a test can see that a
// replacement flushed its folder after the rename. A step can be made to fail.

#include "src/atomic/file_steps.h"

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

namespace tn::testing {

class RecordingFileSteps final : public atomic::FileSteps {
public:
    int sync_file(int descriptor) override
    {
        note("sync file");
        return atomic::FileSteps::sync_file(descriptor);
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to, atomic::Overwrite overwrite) override
    {
        note("rename " + from.string() + " -> " + to.string());
        return atomic::FileSteps::rename(from, to, overwrite);
    }
    int sync_folder(const std::filesystem::path& folder) override
    {
        note("sync folder " + folder.string());
        return fail_folder_sync ? EIO : atomic::FileSteps::sync_folder(folder);
    }

    std::vector<std::string> steps()
    {
        std::scoped_lock lock(m_mutex);
        return m_steps;
    }

    bool fail_folder_sync = false;

private:
    void note(std::string step)
    {
        std::scoped_lock lock(m_mutex);
        m_steps.push_back(std::move(step));
    }

    std::mutex m_mutex;
    std::vector<std::string> m_steps;
};

} // namespace tn::testing
