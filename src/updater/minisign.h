#pragma once

// Minisign signatures (Ed25519, libsodium): reading the public-key and
// signature files and checking a signed file. Both signature forms are
// accepted: "Ed" signs the file itself, "ED" signs its BLAKE2b-512 hash. The
// trusted comment is covered by a second, global signature and checked too.

#include "records/result.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tn::updater {

using KeyId = std::array<uint8_t, 8>;

struct MinisignPublicKey {
    KeyId key_id {};
    std::array<uint8_t, 32> key {};
};

struct MinisignSignature {
    bool prehashed = true; // "ED"; false for the legacy "Ed"
    KeyId key_id {};
    std::array<uint8_t, 64> signature {};
    std::string trusted_comment;
    std::array<uint8_t, 64> global_signature {};
};

inline constexpr std::string_view kBadPublicKey = "The update key is not a minisign public key.";
inline constexpr std::string_view kBadSignature = "The update's signature is not a minisign signature.";
inline constexpr std::string_view kOtherKey = "The update was signed with another key than Tessarine's.";
inline constexpr std::string_view kSignatureMismatch = "The update's signature does not match the downloaded file.";

// The key as the configuration carries it (Base64 of the two-line key
// file), the key file's text, or the key line alone.
Result<MinisignPublicKey> parse_public_key(std::string_view text);

// The signature file's text, or its Base64 (as update manifests carry it).
Result<MinisignSignature> parse_signature(std::string_view text);

// Checks that `message` was signed by `key`, trusted comment included.
Result<void> verify(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view message);

// libsodium, initialised once; false when it cannot be used at all.
bool sodium_ready();

} // namespace tn::updater
