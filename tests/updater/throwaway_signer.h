/*
 * Makes an Ed25519 key pair with libsodium and a random 8-byte key id, then writes public key and
 * signature files in minisign's layout so tests get fresh, valid input. The public key file is an
 * untrusted comment line followed by base64 of "Ed", the key id and the public key. A signature
 * file holds the algorithm tag, key id and a signature over the message or its hash, then a
 * trusted comment and a global signature over that signature plus the comment.
 */
#pragma once

// A minisign key pair made at test time, and signatures in minisign's file
// format made with it. The program itself only ever verifies.

#include "records/text/base64.h"

#include <array>
#include <sodium.h>
#include <string>
#include <string_view>

namespace tn::testing {

class ThrowawaySigner {
public:
    enum class Form { Prehashed, Legacy };

    ThrowawaySigner()
    {
        // sodium_init returns 1 when libsodium is already started, which is not below zero, so
        // several signers can exist in one test.
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium cannot start");
        crypto_sign_keypair(m_public.data(), m_secret.data());
        randombytes_buf(m_key_id.data(), m_key_id.size());
    }

    // Base64 of the two-line public-key file, as the configuration carries it.
    std::string public_key_config() const { return text::base64_encode(public_key_file()); }

    std::string public_key_file() const
    {
        std::string raw = "Ed" + bytes(m_key_id) + bytes(m_public);
        return "untrusted comment: minisign public key\n" + text::base64_encode(raw) + "\n";
    }

    std::string signature_file(std::string_view message, Form form = Form::Prehashed,
        std::string trusted_comment = "timestamp:1700000000\tfile:tessarine") const
    {
        std::string signed_bytes(message);
        // Prehashed signs a 64-byte BLAKE2b hash (crypto_generichash at BYTES_MAX, no key) and is
        // tagged "ED"; Legacy signs the message itself under "Ed".
        if (form == Form::Prehashed) {
            std::array<unsigned char, crypto_generichash_BYTES_MAX> hash {};
            crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(message.data()),
                message.size(), nullptr, 0);
            signed_bytes = bytes(hash);
        }
        std::string signature = sign(signed_bytes);
        // The global signature covers the signature bytes and the trusted comment, so any change
        // to the comment breaks it.
        std::string global = sign(signature + trusted_comment);
        return "untrusted comment: signature from a throwaway key\n"
            + text::base64_encode((form == Form::Prehashed ? "ED" : "Ed") + bytes(m_key_id) + signature) + "\n"
            + "trusted comment: " + trusted_comment + "\n" + text::base64_encode(global) + "\n";
    }

private:
    template<size_t N>
    static std::string bytes(const std::array<unsigned char, N>& data)
    {
        // Copies all N bytes, zeros included, into the string.
        return std::string(reinterpret_cast<const char*>(data.data()), N);
    }

    std::string sign(std::string_view message) const
    {
        std::array<unsigned char, crypto_sign_BYTES> signature {};
        crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
            message.size(), m_secret.data());
        return bytes(signature);
    }

    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> m_public {};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> m_secret {};
    std::array<unsigned char, 8> m_key_id {};
};

} // namespace tn::testing
