#pragma once

// SHA-256 and the lower-case hexadecimal text every content key and backup
// name is made from.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tn::atomic {

using Digest = std::array<uint8_t, 32>;

// Fed in pieces, so that a large entry is hashed without being held whole.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, size_t size);
    Digest finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

Digest sha256(std::string_view bytes);
// Two lower-case hexadecimal digits per byte; "abc" gives "616263".
std::string hex_lower(std::string_view bytes);
std::string hex_lower(const Digest& digest);
// The first 16 hex digits of the SHA-256 of `bytes`.
std::string sha256_prefix16(std::string_view bytes);

} // namespace tn::atomic
