/*
 * Wraps Brotli and OpenSSL into the byte transforms the embedded front end needs: one-shot
 * compression at a chosen quality, decompression that must yield exactly a known size, a raw
 * SHA-256 digest, and the quoted policy source built from that digest. The functions share no
 * state; script_hash_source relies on sha256 returning the raw digest bytes, which it
 * Base64-encodes itself.
 */
#include "config/asset_codec.h"

#include "records/text/base64.h"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <memory>

namespace tn::config {

Result<std::string> brotli_compress(std::string_view bytes, int quality)
{
    if (quality < BROTLI_MIN_QUALITY || quality > BROTLI_MAX_QUALITY)
        return Error("Brotli quality " + std::to_string(quality) + " is outside 0 to 11");
    // The worst-case output bound for this input; the encoder reports 0 when the input is too
    // large to bound, and sizing the buffer to the bound lets one call compress everything.
    size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    if (size == 0)
        return Error("input too large for Brotli");
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, bytes.size(),
            reinterpret_cast<const uint8_t*>(bytes.data()), &size, reinterpret_cast<uint8_t*>(out.data())))
        return Error("Brotli compression failed");
    // BrotliEncoderCompress wrote the real compressed length back into size, so this trims the
    // unused tail of the worst-case buffer.
    out.resize(size);
    return out;
}

Result<std::string> brotli_decompress(std::string_view compressed, size_t expected_size)
{
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder)
        return Error("out of memory for the Brotli decoder");

    // The buffer is exactly expected_size bytes, so a stream that decodes to more stops with
    // NEEDS_MORE_OUTPUT instead of the buffer growing.
    std::string out(expected_size, '\0');
    size_t available_in = compressed.size();
    const uint8_t* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
    size_t available_out = out.size();
    uint8_t* next_out = reinterpret_cast<uint8_t*>(out.data());
    // One call with all the input and the whole buffer; since nothing is ever fed afterwards,
    // NEEDS_MORE_INPUT can only mean a truncated stream.
    BrotliDecoderResult result
        = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);

    switch (result) {
    case BROTLI_DECODER_RESULT_SUCCESS:
        break;
    case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        return Error("Brotli stream holds more than the expected " + std::to_string(expected_size) + " bytes");
    case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        return Error("Brotli stream ends early");
    default:
        return Error(std::string("damaged Brotli stream (")
            + BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())) + ")");
    }
    // A finished stream with input left over had trailing bytes; output space left over means it
    // decoded short, e.g. expected 100 and got 60 leaves available_out at 40, reported as "holds
    // 60 bytes".
    if (available_in != 0)
        return Error("Brotli stream followed by extra bytes");
    if (available_out != 0)
        return Error("Brotli stream holds " + std::to_string(expected_size - available_out) + " bytes, expected "
            + std::to_string(expected_size));
    return out;
}

std::string sha256(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest sets length to the digest size, 32 bytes for SHA-256, which bounds the returned
    // string.
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string script_hash_source(std::string_view bytes)
{
    return "'sha256-" + text::base64_encode(sha256(bytes)) + "'";
}

} // namespace tn::config
