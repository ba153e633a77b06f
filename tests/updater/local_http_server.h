/*
 * Serves canned HTTP replies on a loopback port for the updater tests. The constructor binds to
 * port 0 so the system picks a free port, reads that port back and starts a single thread that
 * accepts and answers clients. set and redirect fill the reply tables and requested returns each
 * path asked so far; all three share one mutex with that thread. The destructor raises m_stop,
 * which both the accept loop and the reply delay watch, then joins the thread.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests: fixed answers by path,
// one connection at a time, "Connection: close".

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tn::testing {

class LocalHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        // Wait before the reply is sent; cut short when the server stops.
        std::chrono::milliseconds delay { 0 };
    };

    LocalHttpServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        // The backlog of 16 lets several connections queue while one is being answered.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, after m_port is set, since the thread reads the members filled above.
        m_thread = std::thread([this] { serve(); });
    }

    ~LocalHttpServer()
    {
        // serve polls with a 50 ms timeout and answer sleeps in 10 ms steps, so the join does not
        // wait out a long reply delay.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    void set(const std::string& path, Reply reply)
    {
        std::scoped_lock lock(m_mutex);
        m_replies[path] = std::move(reply);
    }

    // Answers `path` with `status` and a Location header.
    void redirect(const std::string& path, int status, const std::string& location)
    {
        std::scoped_lock lock(m_mutex);
        m_replies[path] = Reply { status, "", std::chrono::milliseconds(0) };
        m_locations[path] = location;
    }

    std::vector<std::string> requested() const
    {
        std::scoped_lock lock(m_mutex);
        return m_requested;
    }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd waiting { m_listener, POLLIN, 0 };
            // A timeout or a failed poll just loops back to recheck m_stop.
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                answer(client);
                ::close(client);
            }
        }
    }

    void answer(int client)
    {
        std::string request;
        char buffer[4096];
        // Reads only until the blank line that ends the headers; any request body is ignored. A
        // peer that closes or errors first gets no reply.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<size_t>(got));
        }
        // Takes the request target between the first two spaces: "GET /pkg HTTP/1.1" gives "/pkg".
        // A query string stays part of the path.
        size_t start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find(' ', start) - start);

        // Paths with no reply set get 404 with the body "not here".
        Reply reply { 404, "not here", std::chrono::milliseconds(0) };
        std::string location;
        {
            std::scoped_lock lock(m_mutex);
            // Every path is logged, known or not, before any delay, so tests can see a request was
            // made even if the client gives up waiting.
            m_requested.push_back(path);
            if (auto found = m_replies.find(path); found != m_replies.end())
                reply = found->second;
            if (auto found = m_locations.find(path); found != m_locations.end())
                location = found->second;
        }
        auto until = std::chrono::steady_clock::now() + reply.delay;
        while (std::chrono::steady_clock::now() < until && !m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

        // The reason phrase is a fixed "X", and Content-Length is always the body's size.
        std::string head = "HTTP/1.1 " + std::to_string(reply.status)
            + " X\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n"
            + (location.empty() ? std::string() : "Location: " + location + "\r\n") + "\r\n";
        // For 204 the body is left out, though Content-Length still counts it; the tests use 204
        // with an empty body.
        std::string all = head + (reply.status == 204 ? std::string() : reply.body);
        size_t sent = 0;
        while (sent < all.size()) {
            // MSG_NOSIGNAL keeps a client that hung up from raising SIGPIPE; the failed send then
            // just ends the reply.
            ssize_t wrote = ::send(client, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return;
            sent += static_cast<size_t>(wrote);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    // Written by the destructor and read by the server thread, hence atomic.
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    // Entries come only from redirect; set leaves an existing entry for the same path in place.
    std::map<std::string, std::string> m_locations;
    std::vector<std::string> m_requested;
    std::thread m_thread;
};

} // namespace tn::testing
