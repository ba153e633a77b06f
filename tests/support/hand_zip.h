#pragma once

// ZIP archives written byte by byte, so that tests can say anything an
// archive from someone else might claim: sizes that do not match the data,
// one name twice, thousands of entries, a deflate stream that inflates to
// gigabytes. ZIP64 fields are written whenever a size needs them.

#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace tn::testing {

struct HandEntry {
    std::string name;
    std::string data; // as it lies in the archive (already compressed for method 8)
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t declared_size = 0; // uncompressed, as claimed
    // Stored entries claim their data's length unless told otherwise.
    static HandEntry stored(std::string name, std::string data)
    {
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        uint64_t size = data.size();
        return HandEntry { std::move(name), std::move(data), 0, crc, size };
    }
};

namespace hand_zip_detail {

inline void put(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace hand_zip_detail

// Stored entries with a declared size other than their data's length keep
// that claim in both size fields, as a lying archive would.
inline std::string hand_zip(const std::vector<HandEntry>& entries)
{
    using hand_zip_detail::put;
    std::string out, directory;
    for (const HandEntry& entry : entries) {
        uint64_t compressed = entry.method == 0 ? entry.declared_size : entry.data.size();
        bool zip64 = compressed >= 0xFFFFFFFFu || entry.declared_size >= 0xFFFFFFFFu;
        uint64_t offset = out.size();
        put(out, 0x04034b50, 4);
        put(out, 45, 2);
        put(out, 0, 2);
        put(out, entry.method, 2);
        put(out, 0, 2);
        put(out, 0x21, 2);
        put(out, entry.crc, 4);
        put(out, zip64 ? 0xFFFFFFFFu : compressed, 4);
        put(out, zip64 ? 0xFFFFFFFFu : entry.declared_size, 4);
        put(out, entry.name.size(), 2);
        put(out, zip64 ? 20 : 0, 2);
        out += entry.name;
        if (zip64) {
            put(out, 1, 2);
            put(out, 16, 2);
            put(out, entry.declared_size, 8);
            put(out, compressed, 8);
        }
        out += entry.data;

        put(directory, 0x02014b50, 4);
        put(directory, 45, 2);
        put(directory, 45, 2);
        put(directory, 0, 2);
        put(directory, entry.method, 2);
        put(directory, 0, 2);
        put(directory, 0x21, 2);
        put(directory, entry.crc, 4);
        put(directory, zip64 ? 0xFFFFFFFFu : compressed, 4);
        put(directory, zip64 ? 0xFFFFFFFFu : entry.declared_size, 4);
        put(directory, entry.name.size(), 2);
        put(directory, zip64 ? 28 : 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, zip64 ? 0xFFFFFFFFu : offset, 4);
        directory += entry.name;
        if (zip64) {
            put(directory, 1, 2);
            put(directory, 24, 2);
            put(directory, entry.declared_size, 8);
            put(directory, compressed, 8);
            put(directory, offset, 8);
        }
    }
    uint64_t directory_offset = out.size();
    out += directory;
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, entries.size(), 2);
    put(out, entries.size(), 2);
    put(out, directory.size(), 4);
    put(out, directory_offset, 4);
    put(out, 0, 2);
    return out;
}

// A raw deflate stream of `copies` times `chunk` bytes of one character,
// built from one compressed chunk repeated (each ends on a full flush, so
// the copies are independent), with the CRC of the whole: a few MB that
// inflate to gigabytes, made in milliseconds.
struct Bomb {
    std::string stream;
    uint32_t crc = 0;
    uint64_t size = 0;
};

inline Bomb deflate_bomb(char fill, size_t chunk, uint64_t copies)
{
    std::string plain(chunk, fill);
    z_stream z {};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string piece(chunk + 1024, '\0');
    auto compress = [&](int flush) {
        z.next_in = reinterpret_cast<Bytef*>(plain.data());
        z.avail_in = flush == Z_FINISH ? 0 : static_cast<uInt>(plain.size());
        z.next_out = reinterpret_cast<Bytef*>(piece.data());
        z.avail_out = static_cast<uInt>(piece.size());
        deflate(&z, flush);
        return piece.substr(0, piece.size() - z.avail_out);
    };
    std::string first = compress(Z_FULL_FLUSH);
    std::string repeated = compress(Z_FULL_FLUSH); // after a full flush the history is empty
    Bomb bomb;
    bomb.stream = first;
    for (uint64_t i = 1; i < copies; ++i)
        bomb.stream += repeated;
    bomb.stream += compress(Z_FINISH);
    deflateEnd(&z);
    uLong crc_chunk = crc32(0, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(plain.size()));
    uLong crc = 0;
    for (uint64_t i = 0; i < copies; ++i)
        crc = crc32_combine(crc, crc_chunk, static_cast<z_off_t>(chunk));
    bomb.crc = static_cast<uint32_t>(crc);
    bomb.size = chunk * copies;
    return bomb;
}

} // namespace tn::testing
