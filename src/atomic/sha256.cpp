/*
 * Computes SHA-256 through OpenSSL's EVP digest interface, one context per hasher kept behind a
 * private State, and turns digests into lower-case hexadecimal text used for keys and names.
 */
#include "src/atomic/sha256.h"

#include <openssl/evp.h>

namespace tn::atomic {

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256()
    : m_state(std::make_unique<State>())
{
    m_state->context = EVP_MD_CTX_new();
    // The context is ready for update() from construction; finish() finalises it, so one hasher
    // gives one digest.
    EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr);
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_state->context);
}

void Sha256::update(const void* data, size_t size)
{
    EVP_DigestUpdate(m_state->context, data, size);
}

Digest Sha256::finish()
{
    Digest digest {};
    unsigned int length = 0;
    // SHA-256 fills all 32 bytes of the Digest, so the length written back is not needed.
    EVP_DigestFinal_ex(m_state->context, digest.data(), &length);
    return digest;
}

Digest sha256(std::string_view bytes)
{
    Sha256 hasher;
    hasher.update(bytes.data(), bytes.size());
    return hasher.finish();
}

std::string hex_lower(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // High nibble first: byte 0xA5 gives 'a' then '5'.
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::string hex_lower(const Digest& digest)
{
    return hex_lower(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string sha256_prefix16(std::string_view bytes)
{
    // Sixteen hex digits are the first 8 bytes of the digest.
    return hex_lower(sha256(bytes)).substr(0, 16);
}

} // namespace tn::atomic
