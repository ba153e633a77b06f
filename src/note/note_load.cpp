/*
 * Loads a note for the editor. It initialises a zero-byte file, stamps it, reads its media table
 * and note.json, then assembles a NotePayload carrying the document, the media, the title flags
 * and the disk stamp that the next save checks for changes.
 */
#include "src/media/note_media_table.h"
#include "src/naming/note_naming.h"
#include "src/naming/text_case.h"
#include "src/note/disk_guard.h"
#include "src/note/note_archive.h"
#include "src/note/note_save.h"

#include <system_error>

namespace tn::note {

namespace fs = std::filesystem;

Result<NotePayload> load_note(const std::string& path_text)
{
    fs::path path = path_text;
    std::error_code error;
    uintmax_t size = fs::file_size(path, error);
    // A size that cannot be read is not an error here; the reads below report the failure.
    if (!error && size == 0) {
        auto initialised = read_note_bounded(path);
        if (initialised.is_error())
            return initialised.error().outermost();
    }
    // Stamped before it is read: should the file change in between, the next
    // save finds a difference and keeps a copy rather than losing a version.
    auto stamp = stamp_file(path);
    auto table = media::read_note_full(path_text);
    if (table.is_error())
        return table.error().whole();
    auto read = read_note_json(path);
    if (read.is_error())
        return read.error().whole();
    // A stamp failure is reported only after the media and note.json reads have succeeded.
    if (stamp.is_error())
        return stamp.error().whole();
    NoteDocument document = read.release_value();
    remap_media_keys(document, table.value().rekeyed);

    NotePayload payload;
    payload.unknown_objects = std::move(document.canvas.objects.unreadable);
    // A moved-from vector is left in an unspecified state; clearing it makes the document's raw
    // list definitely empty.
    document.canvas.objects.unreadable.clear();
    std::string stem = path.has_stem() ? naming::lossy_text(path.stem()) : std::string();
    bool untitled = !stem.empty() && naming::is_untitled_name(stem);
    payload.path = path_text;
    payload.title = stem;
    // An untitled stem such as "Untitled 3" gets no display title and is flagged empty_named.
    payload.display_title = untitled ? std::string() : stem;
    payload.empty_named = untitled;
    payload.created = format_timestamp_millis(document.meta.created);
    payload.modified = format_timestamp_millis(document.meta.modified);
    // This matches write_note_file, which refuses versions above 1.
    payload.read_only = document.version >= 2;
    payload.doc = std::move(document);
    payload.media = std::move(table.value().media);
    payload.disk_stamp = stamp.release_value();
    return payload;
}

} // namespace tn::note
