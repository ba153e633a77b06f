/*
 * Opens a .note ZIP archive, indexes its entries once and then reads them by index. index walks
 * the directory and keeps each entry's info and reader position in two parallel vectors plus a
 * name-to-index map. Every read goes through one shared reader: select closes any open entry and
 * jumps to a stored position, stream feeds the entry to a callback in fixed pieces, and read
 * collects it into a string under a size limit.
 */
#include "src/archive/note_zip.h"

#include "records/unique_fd.h"
#include "src/naming/text_case.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_set>

namespace tn::archive {

namespace fs = std::filesystem;

namespace {

constexpr size_t kPiece = 65536;

} // namespace

FileResult<std::unique_ptr<ZipReader>> open_note_reader(const fs::path& path)
{
    // The descriptor is closed at once; opening it only turns an unreadable path into "read
    // <path>" with the OS error as its cause.
    if (!UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)))
        return FileError("read " + naming::lossy_text(path), FileError::os(errno));
    auto opened = ZipReader::open_file(path);
    if (opened.is_error())
        return FileError("not a valid .note ZIP", opened.release_error());
    return opened.release_value();
}

NoteZip::NoteZip(
    std::unique_ptr<ZipReader> reader, std::vector<ZipEntryInfo> entries, std::vector<ZipPosition> positions)
    : m_reader(std::move(reader))
    , m_entries(std::move(entries))
    , m_positions(std::move(positions))
{
    // emplace keeps the first index of a repeated name; index has already refused repeats.
    m_by_name.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_by_name.emplace(m_entries[i].name, i);
}

FileResult<NoteZip> NoteZip::open(const fs::path& path, const NoteLimits& limits)
{
    auto reader = TRY(open_note_reader(path));
    auto indexed = index(std::move(reader), limits);
    if (indexed.is_error())
        return FileError("parse " + naming::lossy_text(path), indexed.release_error());
    return indexed.release_value();
}

FileResult<NoteZip> NoteZip::index(std::unique_ptr<ZipReader> reader, const NoteLimits& limits)
{
    // The count comes from the end of the archive, before any entry is read.
    if (reader->entry_count() > limits.entries)
        return FileError("note has too many entries");
    std::vector<ZipEntryInfo> entries;
    std::vector<ZipPosition> positions;
    std::unordered_set<std::string> seen;
    bool more = TRY(reader->go_first());
    for (; more; more = TRY(reader->go_next())) {
        // The count read at the start bounds the walk, but a directory can
        // hold more records than its end claims.
        if (entries.size() >= limits.entries)
            return FileError("note has too many entries");
        ZipEntryInfo info = TRY(reader->current());
        if (!seen.insert(info.name).second)
            return FileError("damaged note: two entries named " + info.name);
        // The position is taken while the directory walk stands on this entry, so select can
        // return to it later without walking again.
        positions.push_back(TRY(reader->position()));
        entries.push_back(std::move(info));
    }
    return NoteZip(std::move(reader), std::move(entries), std::move(positions));
}

std::optional<size_t> NoteZip::find(std::string_view name) const
{
    auto it = m_by_name.find(name);
    if (it == m_by_name.end())
        return std::nullopt;
    return it->second;
}

FileResult<ZipReader*> NoteZip::select(size_t entry)
{
    TRY(m_reader->close_entry());
    TRY(m_reader->go_to_position(m_positions.at(entry)));
    return m_reader.get();
}

FileResult<std::string> NoteZip::read(size_t entry, uint64_t limit, const std::string& too_large)
{
    // The declared size turns away an oversized entry before anything is decompressed; the sink
    // below still holds the limit if more bytes arrive.
    if (m_entries.at(entry).uncompressed_size > limit)
        return FileError(too_large);
    std::string data;
    bool over = false;
    TRY(stream(entry, [&](std::string_view piece) {
        // data never exceeds limit, so the subtraction cannot wrap; with limit 100 and 90 bytes
        // held, any piece over 10 bytes stops the stream.
        if (piece.size() > limit - data.size()) {
            over = true;
            return false;
        }
        data.append(piece);
        return true;
    }));
    if (over)
        return FileError(too_large);
    return data;
}

FileResult<void> NoteZip::stream(size_t entry, const std::function<bool(std::string_view)>& sink)
{
    ZipReader* reader = TRY(select(entry));
    TRY(reader->open_entry());
    std::array<char, kPiece> buffer;
    while (true) {
        auto got = reader->read(buffer.data(), buffer.size());
        // The entry is closed with its own result discarded, so the read error is the one
        // returned.
        if (got.is_error()) {
            (void)reader->close_entry();
            return got.release_error();
        }
        if (got.value() == 0)
            break;
        if (!sink(std::string_view(buffer.data(), got.value()))) {
            // Stopping early skips the CRC check, which needs the whole entry.
            (void)reader->close_entry();
            return {};
        }
    }
    // After a full read the closing result is returned, so a failure found at close, such as the
    // CRC check, reaches the caller.
    return reader->close_entry();
}

} // namespace tn::archive
