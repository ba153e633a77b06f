// Single instance through a Unix socket in the user's runtime folder. The
// folder is the user's own (mode 0700) and every peer's uid is checked, so
// another user on the machine can neither take the socket nor send a start.

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "records/unique_fd.h"
#include "src/platform/linux/private_runtime_folder.h"
#include "src/platform/single_instance.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tn::platform {

namespace {

// Reading from a peer stops once this many bytes (1 MiB) are held, so a peer cannot grow the
// buffer without end.
constexpr size_t kMaxMessage = 1 << 20;

// The copy leaves room for the terminating zero; `claim` rejects paths too long to fit, so no
// truncation happens here.
sockaddr_un address_of(const std::filesystem::path& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// `SO_PEERCRED` gives the uid of the process at the other end. The listener checks accepted peers
// with it, and a client checks the listener with it.
bool peer_is_us(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid();
}

// Handles partial writes. `EINTR` is retried; a zero-length write or any other error gives false.
bool write_all(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The client reads the reply to end of file, which comes when the primary closes the connection
// after handling the start.
std::string read_until_close(int fd)
{
    std::string data;
    char buffer[4096];
    while (data.size() < kMaxMessage) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

// The message is an object with "args" (array of strings) and "cwd" (string); the sender adds a
// newline after it.
std::string encode(const ForwardedStart& start)
{
    json::Array arguments;
    for (const std::string& argument : start.arguments)
        arguments.emplace_back(argument);
    json::Object message;
    message.set("args", json::Value(std::move(arguments)));
    message.set("cwd", json::Value(start.working_folder));
    return json::write_compact(json::Value(std::move(message)));
}

// A missing field, a wrong type, or any single argument that is not a string rejects the whole
// message.
std::optional<ForwardedStart> decode(const std::string& text)
{
    auto parsed = json::parse(text);
    if (!parsed)
        return std::nullopt;
    const json::Value* args = parsed->find("args");
    const json::Value* cwd = parsed->find("cwd");
    if (!args || !args->is_array() || !cwd || !cwd->is_string())
        return std::nullopt;
    ForwardedStart start;
    for (const json::Value& item : args->as_array()) {
        if (!item.is_string())
            return std::nullopt;
        start.arguments.push_back(item.as_string());
    }
    start.working_folder = cwd->as_string();
    return start;
}

class SocketInstance final : public SingleInstance {
public:
    SocketInstance(UniqueFd listener, std::filesystem::path path, OnForward on_forward)
        : m_listener(std::move(listener))
        , m_path(std::move(path))
    {
        // The detached thread captures only the listening fd number and the callback, so it keeps
        // no reference to this object.
        std::thread([fd = m_listener.get(), on_forward = std::move(on_forward)] {
            for (;;) {
                UniqueFd peer(accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
                if (!peer) {
                    if (errno == EINTR || errno == ECONNABORTED)
                        continue;
                    // Any other error ends the loop for good; after `shutdown` in the destructor,
                    // this is how the thread stops.
                    return; // the listener was closed
                }
                // Peers of another user, and messages that do not decode, are closed without a
                // reply, so their sender sees the forward fail.
                if (peer_is_us(peer.get())) {
                    if (auto start = decode(read_until_close_or_newline(peer.get()))) {
                        // "ok" goes out before `on_forward` runs. The connection closes only when
                        // `peer` leaves scope, after the callback returns, so the client's read
                        // waits for the callback.
                        write_all(peer.get(), "ok\n");
                        on_forward(std::move(*start));
                    }
                }
            }
        }).detach();
    }

    ~SocketInstance() override
    {
        // Removes the socket path so later starts can bind a fresh socket.
        unlink(m_path.c_str());
        // Wakes the accepting thread, which then ends.
        shutdown(m_listener.get(), SHUT_RDWR);
    }

    // Reads one byte at a time so it stops exactly at the newline. The client keeps its end open
    // while waiting for "ok", so end of file cannot be relied on to mark the end of the message.
    static std::string read_until_close_or_newline(int fd)
    {
        std::string data;
        char c;
        while (data.size() < kMaxMessage) {
            ssize_t n = read(fd, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            data += c;
        }
        return data;
    }

private:
    UniqueFd m_listener;
    std::filesystem::path m_path;
};

// Hands the start over; true when the running instance took it.
bool forward_to_running(const std::filesystem::path& path, const ForwardedStart& start)
{
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return false;
    sockaddr_un address = address_of(path);
    // Each step runs only if the previous one succeeded. Here `peer_is_us` checks that the
    // listener belongs to this user before the start is sent.
    return connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && peer_is_us(fd.get())
        && write_all(fd.get(), encode(start) + "\n") && read_until_close(fd.get()).starts_with("ok");
}

} // namespace

Result<std::pair<SingleInstance::Role, std::unique_ptr<SingleInstance>>> SingleInstance::claim(
    const std::filesystem::path& profile_key, const ForwardedStart& start, OnForward on_forward)
{
    std::filesystem::path folder = TRY(private_runtime_folder());
    // One instance per profile: starts with another application folder (as
    // tests make them) run side by side.
    std::string name = "instance-" + std::to_string(std::hash<std::string> {}(profile_key.string())) + ".sock";
    // `std::hash` of the profile key names the socket, giving one socket per profile.
    std::filesystem::path path = folder / name;
    // `>=` keeps room for the terminating zero that `address_of` writes.
    if (path.string().size() >= sizeof(sockaddr_un::sun_path))
        return Error("the instance socket path is too long: " + path.string());

    // Two attempts. For example: bind fails with `EADDRINUSE` and nobody answers, so the stale
    // socket is unlinked and the bind is tried again. A second failure forwards once more and,
    // failing that, falls through to the error below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd)
            return Error(std::string("cannot create the instance socket: ") + std::strerror(errno));
        sockaddr_un address = address_of(path);
        // Listening starts before the instance exists, so connections that arrive early wait in
        // the backlog of 16.
        if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(fd.get(), 16) == 0) {
            std::unique_ptr<SingleInstance> instance
                = std::make_unique<SocketInstance>(std::move(fd), path, std::move(on_forward));
            return std::pair { Role::Primary, std::move(instance) };
        }
        // `errno` is saved first because closing the fd may change it.
        int bind_error = errno;
        fd.reset();
        if (bind_error != EADDRINUSE)
            return Error(std::string("cannot listen on the instance socket: ") + std::strerror(bind_error));
        if (forward_to_running(path, start))
            return std::pair { Role::Forwarded, std::unique_ptr<SingleInstance>() };
        // Nobody answers: a socket left behind by an instance that crashed.
        unlink(path.c_str());
    }
    // Reached only when both attempts found the path in use and no instance took the start.
    return Error("another instance holds the instance socket but does not answer");
}

} // namespace tn::platform
