/*
 * Turns one Markdown file into a new note file: the bytes are read and checked as UTF-8, parsed
 * into a document with media and warnings, given a title and a free file name in the destination
 * folder, then written. Before writing, every medium moves to the key its bytes give, and the
 * document's references follow through note::remap_media_keys.
 */
#include "src/md_import/import_markdown.h"

#include "records/text/utf8.h"
#include "src/atomic/atomic_write.h"
#include "src/md_import/markdown_note.h"
#include "src/md_import/scan.h"
#include "src/media/media_key.h"
#include "src/naming/note_naming.h"
#include "src/note/note_archive.h"
#include "src/note/note_save.h"

namespace tn::md_import {

namespace {

std::string media_extension(const std::string& name)
{
    // Without a '/', find_last_of gives npos and npos + 1 wraps to 0, so the whole name is the
    // component.
    std::string component = name.substr(name.find_last_of('/') + 1);
    size_t dot = component.rfind('.');
    // A last component without a dot, as in "img.d/pic", gets "png"; "pic.jpeg" gives "jpeg".
    return dot == std::string::npos ? "png" : component.substr(dot + 1);
}

// Every stored medium under the key its bytes give, objects following.
void rekey_media(ImportedNote& imported)
{
    MediaMap rekeyed;
    std::map<std::string, std::string> changed;
    for (auto& [name, bytes] : imported.media) {
        std::string key = media::media_key_for_bytes(bytes, media_extension(name));
        // The document is remapped only for names whose key changed; media that give the same key
        // end as one entry.
        if (key != name)
            changed[name] = key;
        rekeyed[key] = std::move(bytes);
    }
    if (!changed.empty())
        note::remap_media_keys(imported.document, changed);
    imported.media = std::move(rekeyed);
}

} // namespace

std::string import_title(const std::optional<std::string>& header_title, const std::filesystem::path& src)
{
    if (header_title) {
        std::string_view trimmed = trim(*header_title);
        if (!trimmed.empty())
            return std::string(trimmed);
    }
    std::filesystem::path name = src.filename();
    // A path ending in a separator, such as "notes/", has an empty file name.
    if (name.empty() || name == "." || name == "..")
        return "Imported";
    std::string stem = name.stem().string();
    constexpr std::string_view ai = ".ai";
    if (stem.size() >= ai.size() && stem.compare(stem.size() - ai.size(), ai.size(), ai) == 0)
        stem.resize(stem.size() - ai.size());
    return stem;
}

Result<app::ImportResult> import_markdown(const std::filesystem::path& src, const std::filesystem::path& dest_dir)
{
    auto bytes = atomic::read_file_bytes(src);
    if (bytes.is_error())
        return bytes.error().whole();
    if (!text::is_valid_utf8(*bytes))
        return Error("stream did not contain valid UTF-8");
    ImportedNote imported = TRY(parse_markdown_note(*bytes));
    std::string title = import_title(imported.title, src);
    std::filesystem::path path = naming::unique_file_name(dest_dir, title);
    // Rekeying must come before the bundle, which takes the document and the media by move.
    rekey_media(imported);
    note::NoteBundle bundle { std::move(imported.document), std::move(imported.media) };
    if (auto written = note::write_note_file(path, bundle); written.is_error())
        return written.error().whole();
    return app::ImportResult { path.string(), std::move(imported.warnings) };
}

} // namespace tn::md_import
