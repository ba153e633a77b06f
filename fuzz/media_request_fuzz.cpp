// The tnmedia request reader and responder: a URI, a method and a range
// header (separated by "\n#\n") against media in the cache, stored in a
// note and deflated in a note.

#include "fuzz_support.h"
#include "records/note/document.h"
#include "src/archive/zip_writer.h"
#include "src/media/media_key.h"
#include "src/media/media_protocol.h"
#include "src/media/media_registry.h"
#include "src/media/media_store.h"
#include "src/media/note_media_table.h"

#include <cstdlib>

namespace {

// Runs once, through the static initializer below: puts 1000 bytes into the media cache as png,
// then builds a note archive in memory holding a new note's note.json plus a pdf and an mp3 medium
// named by media_key_for_bytes, writes it to media.note and reads it back with read_note_full. Any
// failing step aborts.
void prepare()
{
    using namespace tn;
    static bool done = [] {
        (void)fuzzing::work_folder();
        std::string bytes(5000, 'x');
        // i * 7 truncates to char, so the bytes vary along the run and the three slices differ.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7);
        if (!media::store_media_bytes(bytes.substr(0, 1000), "png"))
            std::abort();
        std::string archive;
        auto writer = archive::ZipWriter::create_memory(archive).release_value();
        std::string document = note::note_json_writer(note::new_note_document().document);
        const std::pair<std::string, std::string> entries[] = {
            { "note.json", document },
            { media::media_key_for_bytes(bytes.substr(1000, 2000), "pdf"), bytes.substr(1000, 2000) },
            { media::media_key_for_bytes(bytes.substr(3000), "mp3"), bytes.substr(3000) },
        };
        for (const auto& [name, data] : entries) {
            // Only the pdf entry (entries[1]) is stored; the others are deflated at level 6.
            bool deflate = name != entries[1].first;
            if (!writer->begin_entry(name,
                    deflate ? archive::ZipWriter::Method::Deflate : archive::ZipWriter::Method::Stored, 6, data.size())
                || !writer->write(data.data(), data.size()) || !writer->end_entry())
                std::abort();
        }
        if (!writer->finish())
            std::abort();
        writer.reset();
        std::filesystem::path note = fuzzing::write_file("media.note", archive);
        if (!media::read_note_full(note.string()))
            std::abort();
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tn;
    prepare();
    // URI, method and range header; missing parts are empty.
    auto parts = fuzzing::split_input(fuzzing::as_text(data, size), 3);
    // Copied so c_str() ends in a terminator; an empty third part sends no range header (nullptr).
    std::string range(parts[2]);
    media::MediaRequest request
        = media::media_request_from(parts[0], parts[1], parts[2].empty() ? nullptr : range.c_str());
    auto answer = media::media_request_task(request);
    // A 206 answer lacking a Content-Range header aborts, which the fuzzer reports as a finding.
    if (answer && answer->status == 206) {
        bool has_range = false;
        for (const auto& [name, value] : answer->headers)
            has_range = has_range || name == "Content-Range";
        if (!has_range)
            std::abort();
    }
    return 0;
}
