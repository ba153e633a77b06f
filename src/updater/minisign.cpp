/*
 * Reads minisign public-key and signature files and checks a message against them with libsodium.
 * Both readers accept the file as text or as the Base64 of that text. They split it into lines and
 * decode the Base64 key or signature lines into fixed-size arrays. verify then requires matching
 * key ids and checks the Ed25519 signature over the message, or over its BLAKE2b hash in the
 * prehashed form. Last, it checks the global signature over the signature bytes followed by the
 * trusted comment.
 */
#include "src/updater/minisign.h"

#include "records/text/base64.h"

#include <algorithm>
#include <sodium.h>
#include <vector>

namespace tn::updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// Splits on newlines and drops one trailing carriage return per line. A final newline adds no
// empty line, but blank lines in between are kept: "a\n\nb" gives "a", "", "b".
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string without_blanks(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            out += c;
    }
    return out;
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// A file given either as text or as the Base64 of that text.
std::string as_file_text(std::string_view text)
{
    // Text that already contains the untrusted-comment marker is used as it is. Otherwise a Base64
    // decode is tried, and its result is kept only when it starts with the marker. Failing that,
    // the input is returned unchanged, so the caller's own checks reject it.
    if (text.find(kUntrusted) != std::string_view::npos)
        return std::string(text);
    auto decoded = text::base64_decode(without_blanks(text));
    if (decoded && starts_with(decoded.value(), kUntrusted))
        return decoded.release_value();
    return std::string(text);
}

// Copies exactly N bytes. Each caller passes a view of at least N bytes, which the size checks
// before the call guarantee.
template<size_t N>
void copy_into(std::array<uint8_t, N>& out, std::string_view bytes)
{
    std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()), N, out.begin());
}

} // namespace

bool sodium_ready()
{
    // sodium_init runs on the first call only. The static keeps its outcome, so a failed start
    // stays failed for the whole process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

Result<MinisignPublicKey> parse_public_key(std::string_view text)
{
    std::string file = as_file_text(text);
    std::vector<std::string_view> lines = lines_of(file);
    std::string_view key_line;
    // Without the untrusted-comment line, the whole text is taken as the key line.
    if (!lines.empty() && starts_with(lines[0], kUntrusted)) {
        if (lines.size() < 2)
            return Error(std::string(kBadPublicKey));
        key_line = lines[1];
    } else {
        key_line = file;
    }
    auto bytes = text::base64_decode(without_blanks(key_line));
    // The 42 bytes are a 2-byte algorithm tag, an 8-byte key id at offset 2 and a 32-byte Ed25519
    // key at offset 10. Keys accept only the Ed tag.
    if (!bytes || bytes->size() != 42 || !starts_with(bytes.value(), "Ed"))
        return Error(std::string(kBadPublicKey));
    MinisignPublicKey key;
    copy_into(key.key_id, std::string_view(bytes.value()).substr(2, 8));
    copy_into(key.key, std::string_view(bytes.value()).substr(10, 32));
    return key;
}

Result<MinisignSignature> parse_signature(std::string_view text)
{
    std::string file = as_file_text(text);
    std::vector<std::string_view> lines = lines_of(file);
    // The expected order is untrusted comment, signature, trusted comment, global signature. Lines
    // after the fourth are ignored.
    if (lines.size() < 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted))
        return Error(std::string(kBadSignature));

    auto bytes = text::base64_decode(without_blanks(lines[1]));
    // The 74 bytes are a 2-byte tag, an 8-byte key id at offset 2 and a 64-byte signature at
    // offset 10.
    if (!bytes || bytes->size() != 74)
        return Error(std::string(kBadSignature));
    std::string_view algorithm = std::string_view(bytes.value()).substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED")
        return Error(std::string(kBadSignature));
    auto global = text::base64_decode(without_blanks(lines[3]));
    if (!global || global->size() != 64)
        return Error(std::string(kBadSignature));

    MinisignSignature signature;
    signature.prehashed = algorithm == "ED";
    copy_into(signature.key_id, std::string_view(bytes.value()).substr(2, 8));
    copy_into(signature.signature, std::string_view(bytes.value()).substr(10, 64));
    signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
    copy_into(signature.global_signature, global.value());
    return signature;
}

Result<void> verify(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view message)
{
    if (!sodium_ready())
        return Error("The signature checker could not start.");
    if (signature.key_id != key.key_id)
        return Error(std::string(kOtherKey));

    const auto* data = reinterpret_cast<const unsigned char*>(message.data());
    // In the prehashed form, the signed data is the unkeyed 64-byte BLAKE2b hash of the message.
    // For Ed, the raw message bytes are verified directly.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash {};
    if (signature.prehashed) {
        crypto_generichash(hash.data(), hash.size(), data, message.size(), nullptr, 0);
        data = hash.data();
    }
    size_t length = signature.prehashed ? hash.size() : message.size();
    if (crypto_sign_verify_detached(signature.signature.data(), data, length, key.key.data()) != 0)
        return Error(std::string(kSignatureMismatch));

    // The trusted comment is bound to the signature by the global signature.
    std::string global_message(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
    // The global message is the 64 signature bytes followed by the comment text. Changing the
    // comment therefore fails here even when the message itself verified.
    global_message += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
            reinterpret_cast<const unsigned char*>(global_message.data()), global_message.size(), key.key.data())
        != 0)
        return Error(std::string(kSignatureMismatch));
    return {};
}

} // namespace tn::updater
