/*
 * Takes over PDF downloads started in the Moodle pane. moodle_download_starting returns a default
 * choice for non-PDF offers. A PDF is saved into the downloads cache folder under a counter prefix
 * and a cleaned name, with moodle_download_finished as its end callback. That callback hands
 * import_download to the runtime's process worker. The worker checks the "%PDF" header, imports
 * the file into the media store, removes the temporary copy and reports the outcome through
 * emit_moodle_download.
 */
#include "src/moodle/downloads.h"

#include "records/text/ascii.h"
#include "records/text/white_space.h"
#include "src/media/media_store.h"
#include "src/naming/note_naming.h"
#include "src/runtime/runtime.h"
#include "src/state/folders.h"

#include <array>
#include <fstream>

namespace tn::moodle {

namespace {

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "é" is two bytes, one
// character.
size_t character_count(std::string_view text)
{
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

std::string_view trim_dots(std::string_view text)
{
    while (!text.empty() && text.front() == '.')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    return text;
}

// CON, PRN, AUX, NUL and COM1-9 or LPT1-9 in any case, matched against the whole stem only.
bool device_name(std::string_view stem)
{
    std::string lower = text::ascii_lower(stem);
    if (lower == "con" || lower == "prn" || lower == "aux" || lower == "nul")
        return true;
    return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '1'
        && lower[3] <= '9';
}

} // namespace

// Builds a name of at most 80 characters ending in ".pdf", free of Windows-reserved characters and
// device names. "report.docx" becomes "report.docx.pdf".
std::string clean_download_name(std::string_view proposed)
{
    std::string_view start = proposed.empty() ? std::string_view("download.pdf") : proposed;
    // Only the text after the last slash or backslash is kept, so directory parts never reach the
    // path.
    if (size_t slash = start.find_last_of("/\\"); slash != std::string_view::npos)
        start.remove_prefix(slash + 1);
    std::string replaced;
    for (size_t i = 0; i < start.size(); ++i) {
        auto c = static_cast<unsigned char>(start[i]);
        // 0xC2 followed by 0x80-0x9F is the UTF-8 form of a C1 control character; both bytes
        // become one '_'.
        bool c1 = c == 0xC2 && i + 1 < start.size() && static_cast<unsigned char>(start[i + 1]) >= 0x80
            && static_cast<unsigned char>(start[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?' || c == '|') {
            replaced += '_';
        } else if (c1) {
            replaced += '_';
            ++i;
        } else {
            replaced += static_cast<char>(c);
        }
    }
    // Spaces and dots at both ends go, in that order and then spaces again: " .report. " becomes
    // "report".
    std::string name(text::trim_white_space(trim_dots(text::trim_white_space(replaced))));
    if (name.empty())
        name = "download.pdf";
    std::string stem = name;
    // The ending is matched in any case and cut by characters: "Notes.PDF" (9) keeps 5, giving
    // "Notes"; "a..pdf" loses its trailing dot too.
    if (text::ascii_lower(name).ends_with(".pdf")) {
        stem = naming::take_chars(name, character_count(name) - 4);
        while (!stem.empty() && stem.back() == '.')
            stem.pop_back();
    }
    // "con.pdf" becomes "_con.pdf".
    if (device_name(stem))
        stem = "_" + stem;
    // A stem over 76 characters is cut to 70, so the result stays within 80.
    if (character_count(stem) + 4 > 80)
        stem = naming::take_chars(stem, 70);
    return stem + ".pdf";
}

std::atomic<uint64_t>& download_counter()
{
    // Process-wide and never reset, so names within a run differ: "0-notes.pdf", "1-notes.pdf".
    static std::atomic<uint64_t> counter { 0 };
    return counter;
}

platform::DownloadChoice moodle_download_starting(const platform::DownloadOffer& offer)
{
    platform::DownloadChoice choice;
    std::string lower_name = text::ascii_lower(offer.suggested_name);
    // A MIME type containing "pdf" or a name ending in ".pdf" is enough; other offers get the
    // choice as constructed.
    bool taken = offer.mime.find("pdf") != std::string::npos || (lower_name.size() > 3 && lower_name.ends_with(".pdf"));
    if (!taken)
        return choice;
    std::filesystem::path folder = state::cache_dir("downloads");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Without the folder the download is cancelled and reported under the name "PDF".
    if (error || !std::filesystem::is_directory(folder, error)) {
        choice.kind = platform::DownloadChoice::Kind::Cancel;
        emit_moodle_download(failed_download("PDF", "Could not prepare the download."));
        return choice;
    }
    std::string name = clean_download_name(offer.suggested_name);
    uint64_t number = download_counter().fetch_add(1);
    std::filesystem::path target = folder / (std::to_string(number) + "-" + name);
    choice.kind = platform::DownloadChoice::Kind::Save;
    choice.destination = target;
    choice.on_end = [target, name](platform::DownloadEnd end) { moodle_download_finished(end, target, name); };
    return choice;
}

MoodleDownload import_download(const std::filesystem::path& target, const std::string& name)
{
    std::error_code ignored;
    {
        std::ifstream in(target, std::ios::binary);
        if (in) {
            std::array<char, 4> head {};
            in.read(head.data(), head.size());
            // Files shorter than 4 bytes or not starting with "%PDF" are deleted and refused. If
            // the file cannot be opened or the read fails, the import itself reports the problem.
            if (!in.bad() && (in.gcount() < 4 || std::string_view(head.data(), 4) != "%PDF")) {
                in.close();
                std::filesystem::remove(target, ignored);
                return failed_download(name, "The download was not a PDF.");
            }
        }
    }
    // The import is capped at kMaxDownloadBytes; the temporary file is removed on success and
    // failure alike.
    auto stored = media::import_media_file(target, kMaxDownloadBytes);
    std::filesystem::remove(target, ignored);
    if (!stored)
        return failed_download(name, stored.error().chain_text());
    return stored_download(stored.value(), name);
}

void moodle_download_finished(platform::DownloadEnd end, const std::filesystem::path& target, const std::string& name)
{
    // A failed download leaves a partial file, which is removed.
    if (end == platform::DownloadEnd::Failed) {
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
        emit_moodle_download(failed_download(name, "The download did not finish."));
        return;
    }
    // The second callable receives a failure text; it removes the file and reports that text.
    runtime::Runtime::process().spawn([target, name] { emit_moodle_download(import_download(target, name)); },
        [target, name](std::string failure) {
            std::error_code ignored;
            std::filesystem::remove(target, ignored);
            emit_moodle_download(failed_download(name, failure));
        });
}

} // namespace tn::moodle
