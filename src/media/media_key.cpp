/*
 * Builds and checks content-derived media keys, picks a MIME type for a medium, and maps keys to
 * files in the media cache folder. media_key_for_bytes hashes with sha256_prefix16, and
 * media_key_for_hex assembles "media/<hex>.<ext>". is_media_key accepts exactly that shape, with
 * 16 lower-case hex digits and an extension of 1 to 8 characters.
 */
#include "src/media/media_key.h"

#include "records/text/ascii.h"
#include "src/atomic/sha256.h"
#include "src/state/folders.h"

namespace tn::media {

namespace {

bool is_ascii_alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string normalize_media_ext(std::string_view extension)
{
    // ".JPEG" gives "jpeg", "..tar.gz" gives "targz" and "" gives "bin". The cap counts only kept
    // characters, so "abcd-efghij" gives "abcdefgh".
    while (extension.starts_with('.'))
        extension.remove_prefix(1);
    std::string out;
    for (char c : extension) {
        if (out.size() == 8)
            break;
        if (!is_ascii_alnum(c))
            continue;
        out += text::ascii_lower(c);
    }
    return out.empty() ? std::string("bin") : out;
}

std::string media_key_for_hex(std::string_view hex, std::string_view extension)
{
    // The hex and extension are not checked here. The result passes is_media_key only with
    // lower-case hex of 16 or more digits and an extension of the kind normalize_media_ext
    // returns.
    std::string key = "media/" + std::string(hex.substr(0, 16));
    if (!extension.empty() && extension.front() == '.')
        key += extension;
    else
        key += "." + std::string(extension);
    return key;
}

std::string media_key_for_bytes(std::string_view bytes, std::string_view extension)
{
    return media_key_for_hex(atomic::sha256_prefix16(bytes), extension);
}

bool is_media_key(std::string_view text)
{
    if (text.size() < 6 || !text.starts_with("media/"))
        return false;
    std::string_view rest = text.substr(6);
    // The first dot must fall right after 16 characters, so the extension holds no further dot.
    // Upper-case letters are accepted in it here.
    size_t dot = rest.find('.');
    if (dot != 16)
        return false;
    for (char c : rest.substr(0, 16))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    std::string_view extension = rest.substr(17);
    if (extension.empty() || extension.size() > 8)
        return false;
    for (char c : extension)
        if (!is_ascii_alnum(c))
            return false;
    return true;
}

std::string media_mime(std::string_view extension, std::string_view head)
{
    // Content signatures come before the extension table, so bytes that begin like a GIF win over
    // a "png" extension. "BM" is only two bytes, so it counts only together with an image
    // extension.
    head = head.substr(0, 16);
    auto begins
        = [&](std::string_view signature) { return head.size() >= signature.size() && head.starts_with(signature); };
    if (head.size() >= 4 && begins("GIF8"))
        return "image/gif";
    if (head.size() >= 12 && begins("RIFF") && head.substr(8, 4) == "WEBP")
        return "image/webp";
    if (head.size() >= 4 && begins("\x89PNG"))
        return "image/png";
    if (head.size() >= 3 && begins("\xFF\xD8\xFF"))
        return "image/jpeg";
    if (head.size() >= 2 && begins("BM")
        && (extension == "bmp" || extension == "png" || extension == "jpg" || extension == "jpeg"))
        return "image/bmp";
    struct Row {
        std::string_view extension;
        std::string_view mime;
    };
    static constexpr Row rows[] = {
        { "pdf", "application/pdf" },
        { "png", "image/png" },
        { "jpg", "image/jpeg" },
        { "jpeg", "image/jpeg" },
        { "gif", "image/gif" },
        { "bmp", "image/bmp" },
        { "webp", "image/webp" },
        { "svg", "image/svg+xml" },
        { "mp3", "audio/mpeg" },
        { "m4a", "audio/mp4" },
        { "wav", "audio/wav" },
        { "ogg", "audio/ogg" },
        { "opus", "audio/ogg" },
        { "aac", "audio/aac" },
        { "flac", "audio/flac" },
        { "mp4", "video/mp4" },
        { "txt", "text/plain; charset=utf-8" },
        { "md", "text/plain; charset=utf-8" },
    };
    // Extensions match exactly, so callers pass them lower-case; anything unlisted is
    // "application/octet-stream".
    for (const Row& row : rows)
        if (row.extension == extension)
            return std::string(row.mime);
    return "application/octet-stream";
}

std::filesystem::path media_cache_folder()
{
    return state::cache_dir("media");
}

std::filesystem::path media_cache_path(std::string_view key)
{
    // "media/media/a.png" and "a.png" both map to the file "a.png" in the cache folder.
    while (key.starts_with("media/"))
        key.remove_prefix(6);
    return media_cache_folder() / std::string(key);
}

} // namespace tn::media
