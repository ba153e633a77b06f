#pragma once

// The owner of one open file descriptor: closed exactly once, when the owner
// goes, or earlier through close() where a failed close must be reported
// because it can mean data that never reached the disk. It sits beside
// Result at the bottom of the graph, so every layer that opens files has it.

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace tn {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int descriptor)
        : m_fd(descriptor)
    {
    }
    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

    // Gives the descriptor up without closing it (to fdopen, say).
    int release() { return std::exchange(m_fd, -1); }
    // Closes the owned descriptor, if any, and owns `descriptor` instead.
    void reset(int descriptor = -1)
    {
        int old = std::exchange(m_fd, descriptor);
        if (old >= 0)
            ::close(old);
    }
    // Closes now: 0, or the errno of a failed close. The descriptor is gone
    // either way (retrying a close on Linux could close another file).
    int close()
    {
        int old = std::exchange(m_fd, -1);
        if (old < 0 || ::close(old) == 0)
            return 0;
        return errno;
    }

private:
    int m_fd = -1;
};

} // namespace tn
