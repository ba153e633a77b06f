#include "src/media/note_media_table.h"

#include "records/text/ascii.h"
#include "src/archive/note_zip.h"
#include "src/atomic/sha256.h"
#include "src/media/media_key.h"
#include "src/media/media_registry.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

namespace tn::media {

namespace fs = std::filesystem;
using atomic::FileError;
using atomic::FileResult;

namespace {

constexpr size_t kHeadBytes = 16;

bool is_image_extension(std::string_view extension)
{
    static constexpr std::array<std::string_view, 6> images = { "jpeg", "webp", "png", "jpg", "gif", "bmp" };
    for (std::string_view image : images)
        if (image == extension)
            return true;
    return false;
}

bool is_media_entry_name(std::string_view name)
{
    return name.size() >= 6 && name.starts_with("media/") && !name.ends_with('/')
        && name.find("..") == std::string_view::npos;
}

std::string extension_of(std::string_view name, bool lower)
{
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return "";
    std::string_view extension = name.substr(dot + 1);
    return lower ? text::ascii_lower(extension) : std::string(extension);
}

struct Hashed {
    std::string hex;
    std::string head;
};

// The entry's bytes hashed through the bounded reader in pieces (never held
// whole), the CRC checked, and the length held to the declared size, which
// is what the media table reports and range reads trust.
FileResult<Hashed> hash_entry(archive::NoteZip& zip, size_t index)
{
    atomic::Sha256 hasher;
    Hashed result;
    uint64_t length = 0;
    TRY(zip.stream(index, [&](std::string_view piece) {
        if (result.head.size() < kHeadBytes)
            result.head.append(piece.substr(0, kHeadBytes - result.head.size()));
        hasher.update(piece.data(), piece.size());
        length += piece.size();
        return true;
    }));
    if (length != zip.entries()[index].uncompressed_size)
        return FileError("shorter than its declared size");
    result.hex = atomic::hex_lower(hasher.finish());
    return result;
}

// Keys earned by an earlier read of the same, unchanged file, by entry name.
std::unordered_map<std::string, std::pair<std::string, ArchiveMediaEntry>> earlier_keys(
    const std::optional<RegisteredNote>& earlier)
{
    std::unordered_map<std::string, std::pair<std::string, ArchiveMediaEntry>> keys;
    if (earlier)
        for (const auto& [key, entry] : earlier->entries)
            keys.emplace(entry.entry_name, std::make_pair(key, entry));
    return keys;
}

bool same_place(const ArchiveMediaEntry& a, const ArchiveMediaEntry& b)
{
    return a.data_offset == b.data_offset && a.size == b.size && a.stored == b.stored;
}

} // namespace

FileResult<NoteMediaTable> read_note_full(const std::string& path)
{
    std::error_code error;
    uint64_t size = fs::file_size(path, error);
    if (error)
        return FileError("read " + path);
    RegisteredNote note;
    note.stamp_size = size;
    if (auto time = fs::last_write_time(path, error); !error)
        note.stamp_time = time;

    archive::NoteZip zip = TRY(archive::NoteZip::open(path));
    MediaRegistry& registry = MediaRegistry::process();
    std::optional<RegisteredNote> earlier = registry.note(path);
    if (earlier && (earlier->stamp_size != note.stamp_size || earlier->stamp_time != note.stamp_time))
        earlier.reset();
    auto reusable = earlier_keys(earlier);

    NoteMediaTable table;
    const std::vector<archive::ZipEntryInfo>& entries = zip.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const archive::ZipEntryInfo& info = entries[i];
        if (!is_media_entry_name(info.name))
            continue;
        ArchiveMediaEntry entry;
        entry.stored = info.stored();
        entry.entry_name = info.name;
        entry.size = info.uncompressed_size;
        archive::ZipReader* reader = TRY(zip.select(i));
        TRY(reader->open_entry_raw());
        entry.data_offset = reader->open_entry_data_offset();
        TRY(reader->close_entry());

        std::string extension = extension_of(info.name, true);
        std::string key;
        std::string head;
        std::optional<note::MediaInfo> known;
        if (auto reused = reusable.find(info.name);
            reused != reusable.end() && same_place(reused->second.second, entry)) {
            key = reused->second.first;
            known = registry.info(key);
        }
        if (known) {
            if (key != info.name)
                table.rekeyed[info.name] = key;
            table.media[key] = *known;
            note.entries[key] = std::move(entry);
            continue;
        }
        // A name of the content-key form is only a claim: a note from
        // someone else could put other bytes under another note's key, and
        // the registry would serve them for that note too. Bytes that do
        // not hash to their name are given the key they earn instead, as
        // names of an older form are.
        auto hashed = hash_entry(zip, i);
        if (hashed.is_error())
            return FileError("parse " + path, FileError("damaged entry " + info.name, hashed.release_error()));
        bool earned = is_media_key(info.name) && std::string_view(info.name).substr(6, 16) == hashed->hex.substr(0, 16);
        if (earned) {
            key = info.name;
            if (is_image_extension(extension_of(key, false)))
                head = std::move(hashed->head);
        } else {
            key = media_key_for_hex(hashed->hex, normalize_media_ext(extension));
            head = std::move(hashed->head);
            table.rekeyed[info.name] = key;
        }
        table.media[key] = note::MediaInfo { media_mime(extension, head), info.uncompressed_size };
        note.entries[key] = std::move(entry);
    }

    registry.record_note(path, std::move(note), table.media);
    return table;
}

} // namespace tn::media
