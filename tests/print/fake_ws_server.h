/*
 * A single-use WebSocket server on the loopback address at a port the kernel picks. The
 * constructor binds and listens, then a thread accepts one connection, reads the HTTP upgrade
 * request up to its blank line, answers with 101 and a Sec-WebSocket-Accept, and hands the socket
 * to the test's script as a Peer. Peer reads and writes raw frames, so a script can send pings,
 * binary, close or even masked frames. After the script returns the socket is closed; the
 * destructor shuts the listener down and joins the thread.
 */
#pragma once

// A one-connection WebSocket server on 127.0.0.1 for the DevTools client's
// tests: it answers the opening handshake, then runs a script that reads the
// client's frames and writes frames of its own choosing.

#include "records/text/base64.h"

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <openssl/sha.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tn::testing {

class FakeWsServer {
public:
    struct Peer {
        // The accepted connection's descriptor, owned by the server thread, which closes it after
        // the script.
        int fd;

        // One frame from the client, unmasked: opcode and payload.
        std::pair<int, std::string> read_frame() const
        {
            auto bytes = read_exactly(2);
            // The low 7 bits are the length, or a marker: 126 means a 16-bit length follows and
            // 127 a 64-bit one, both big-endian. For example, 300 bytes arrive as 126, 0x01, 0x2C.
            uint64_t size = static_cast<uint8_t>(bytes[1]) & 0x7F;
            if (size == 126) {
                auto more = read_exactly(2);
                size = (uint64_t(uint8_t(more[0])) << 8) | uint8_t(more[1]);
            } else if (size == 127) {
                auto more = read_exactly(8);
                size = 0;
                for (char c : more)
                    size = (size << 8) | uint8_t(c);
            }
            // Client frames carry a 4-byte mask when the high bit is set. For an unmasked frame a
            // zero mask makes the XOR below leave the payload unchanged.
            std::string mask = (uint8_t(bytes[1]) & 0x80) ? read_exactly(4) : std::string(4, '\0');
            std::string payload = read_exactly(size);
            for (size_t i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
            // The low nibble of the first byte is the opcode; FIN and the reserved bits are
            // dropped.
            return { uint8_t(bytes[0]) & 0x0F, payload };
        }

        // A frame to the client; `masked` breaks the rule that servers never mask.
        void send_frame(int opcode, const std::string& payload, bool masked = false) const
        {
            std::string frame;
            // FIN is set, so each call sends one whole message.
            frame.push_back(static_cast<char>(0x80 | opcode));
            uint8_t mask_bit = masked ? 0x80 : 0;
            // Payloads under 126 bytes fit in the length byte; longer ones use the 16-bit form, so
            // 200 bytes become 126, 0x00, 0xC8.
            if (payload.size() < 126) {
                frame.push_back(static_cast<char>(mask_bit | payload.size()));
            } else {
                frame.push_back(static_cast<char>(mask_bit | 126));
                frame.push_back(static_cast<char>(payload.size() >> 8));
                frame.push_back(static_cast<char>(payload.size() & 0xFF));
            }
            std::string body = payload;
            if (masked) {
                // The fixed mask key follows the length, and every payload byte is XORed with key
                // byte i % 4.
                frame += std::string("\x01\x02\x03\x04", 4);
                for (size_t i = 0; i < body.size(); ++i)
                    body[i] = static_cast<char>(body[i] ^ "\x01\x02\x03\x04"[i % 4]);
            }
            frame += body;
            ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        }
        void text(const std::string& payload) const { send_frame(0x1, payload); }

        // Returns fewer bytes than asked if the peer closes or recv fails. Scripts use
        // read_exactly(1) to block until the client hangs up.
        std::string read_exactly(size_t size) const
        {
            std::string out;
            while (out.size() < size) {
                char chunk[4096];
                ssize_t got = ::recv(fd, chunk, std::min(sizeof chunk, size - out.size()), 0);
                if (got <= 0)
                    return out;
                out.append(chunk, static_cast<size_t>(got));
            }
            return out;
        }
    };

    explicit FakeWsServer(std::function<void(const Peer&)> script)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing leaves sin_port at 0, so bind takes any free port, and getsockname below reads
        // back which one.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t size = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, script = std::move(script)] {
            int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            m_accepted = true;
            std::string head;
            char c;
            // Reads one byte at a time so nothing past the head's blank line is taken; the
            // client's first frame stays in the socket for the script.
            while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1)
                head.push_back(c);
            m_request = head;
            std::string key = header(head, "Sec-WebSocket-Key");
            // The accept value is the base64 of the SHA-1 of the client's key joined with the
            // fixed GUID from RFC 6455.
            std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
            unsigned char digest[SHA_DIGEST_LENGTH];
            SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
            std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Accept: "
                + text::base64_encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest))
                + "\r\n\r\n";
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            // The script runs on the server thread; it shares results with the test only through
            // what its lambda captures.
            script(Peer { fd });
            ::close(fd);
        });
    }
    ~FakeWsServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

    // The default path only has to look like a page target; the server ignores the path.
    std::string address(const std::string& path = "/devtools/page/x") const
    {
        return "ws://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // Atomic because the server thread sets it and the test thread reads it.
    bool accepted() const { return m_accepted; }
    const std::string& request() const { return m_request; }

private:
    // Finds the first "name: " match, matched exactly and case-sensitively, and returns the rest
    // of that line; a missing header gives an empty string.
    static std::string header(const std::string& head, const std::string& name)
    {
        size_t at = head.find(name + ": ");
        if (at == std::string::npos)
            return {};
        at += name.size() + 2;
        return head.substr(at, head.find("\r\n", at) - at);
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_accepted { false };
    std::string m_request;
    std::thread m_thread;
};

} // namespace tn::testing
