/*
 * Helpers for building search test inputs. make_pdf builds real PDF bytes, and pdf_key names bytes
 * as a media key. text_object, pdf_object and write_note build .note archives from canvas JSON.
 * CountingReader serves page texts by exact bytes and counts each request. SearchFolders redirects
 * the environment folders into a temp folder and installs that reader for as long as it lives. A
 * test creates SearchFolders first, registers PDFs with add_pdf, then writes notes carrying those
 * bytes as media.
 */
#pragma once

// Notes, PDFs and a counting PDF text reader for the search tests.

#include "src/atomic/atomic_write.h"
#include "src/atomic/sha256.h"
#include "src/note/note_archive.h"
#include "src/platform/installed.h"
#include "src/search/pdf_text_reader.h"
#include "src/state/app_paths.h"
#include "support/temp_folder.h"
#include "support/tiny_pdf.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace tn::testing {

// A valid PDF, one page per text (each shown as one line); offsets exact.
inline std::string make_pdf(const std::vector<std::string>& page_texts)
{
    // The references assume objects are numbered from 1 in push order: catalog 1, page tree 2,
    // font 3, page i at 4+2i and its content stream at 5+2i. For example, two pages give kids "4 0
    // R 6 0 R ".
    std::vector<std::string> objects;
    size_t pages = page_texts.size();
    std::string kids;
    for (size_t i = 0; i < pages; ++i)
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (size_t i = 0; i < pages; ++i) {
        std::string stream = "BT /F1 12 Tf 72 720 Td (" + page_texts[i] + ") Tj ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents "
            + std::to_string(5 + 2 * i) + " 0 R >>");
        // /Length is the exact byte size of the stream text built just above.
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    return tn::testing::assemble_pdf(objects);
}

inline std::string pdf_key(const std::string& bytes)
{
    // This has the "media/" + sixteen hex + ".pdf" form that pdf_text_cache_path accepts, with the
    // hex taken from the bytes' SHA-256.
    return "media/" + atomic::sha256_prefix16(bytes) + ".pdf";
}

inline std::string text_object(const std::string& text, const std::string& id = "t_1")
{
    // The text is spliced into the JSON unescaped, so callers pass text without quotes or
    // backslashes.
    return R"({"type":"text","id":")" + id
        + R"(","x":0,"y":0,"z":0,"width":100,"blocks":[{"kind":"p","runs":[{"text":")" + text + R"("}]}]})";
}

inline std::string pdf_object(const std::string& key, const std::vector<uint32_t>& pages, const std::string& id = "p_1")
{
    // Each listed page gets the same 1.294 aspect, so the pages and aspects arrays always have
    // equal length.
    std::string list, aspects;
    for (uint32_t page : pages) {
        list += (list.empty() ? "" : ",") + std::to_string(page);
        aspects += (aspects.empty() ? "" : ",") + std::string("1.294");
    }
    return R"({"type":"pdf","id":")" + id + R"(","x":0,"y":0,"z":0,"media":")" + key + R"(","pages":[)" + list
        + R"(],"aspects":[)" + aspects + R"(],"layout":"vertical","pageWidth":600})";
}

// A .note archive with these canvas objects and media.
inline void write_note(const std::filesystem::path& path, const std::vector<std::string>& objects,
    const std::map<std::string, std::string>& media = {})
{
    std::string list;
    for (const std::string& object : objects)
        list += (list.empty() ? "" : ",") + object;
    std::string json = R"({"format":"tessarine-note","version":1,"meta":{"created":"2025-01-31T09:05:07.250Z",)"
                       R"("modified":"2025-01-31T09:05:07.250Z","app_version":"1.3.28"},"canvas":{"objects":[)"
        + list + "]}}";
    // Parent folders are created first, so a note can be written into a folder that does not exist
    // yet.
    auto bytes = note::build_note_archive(json, media);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes.value();
}

// Pages by PDF bytes; counts every document it is asked to read.
class CountingReader final : public search::PdfTextReader {
public:
    // The lookup is by exact byte content. Unknown bytes return nullopt but still count as a call.
    std::optional<std::vector<std::optional<std::string>>> page_texts(std::string_view pdf) override
    {
        ++calls;
        auto it = documents.find(std::string(pdf));
        if (it == documents.end())
            return std::nullopt;
        return it->second;
    }
    std::map<std::string, std::vector<std::optional<std::string>>> documents;
    // The counter is atomic, so increments from concurrent extractions are not lost.
    std::atomic<int> calls { 0 };
};

// Fresh application folders and an installed counting reader.
class SearchFolders {
public:
    TempFolder folder;
    // Members initialize in declaration order. paths is declared after the ScopedEnv overrides, so
    // app_paths runs with them in effect.
    ScopedEnv appdata { "APPDATA", (folder.path() / "ad").string() };
    ScopedEnv local { "LOCALAPPDATA", (folder.path() / "la").string() };
    ScopedEnv profile { "USERPROFILE", (folder.path() / "up").string() };
    ScopedEnv temp { "TMPDIR", (folder.path() / "tmp").string() };
    state::AppState paths = state::app_paths();
    std::shared_ptr<CountingReader> reader = std::make_shared<CountingReader>();
    // The installed reader is the same object held in reader, which lets tests read calls and add
    // documents.
    platform::ScopedInstall<search::PdfTextReader> installed { reader };

    std::filesystem::path operator/(const std::string& name) const { return folder / name; }

    // A PDF known to the reader, with these page texts.
    std::string add_pdf(const std::vector<std::string>& pages)
    {
        // The current document count makes each add_pdf call produce distinct bytes, and so a
        // distinct media key.
        std::string bytes = "%PDF-fake " + std::to_string(reader->documents.size());
        std::vector<std::optional<std::string>> texts(pages.begin(), pages.end());
        reader->documents[bytes] = texts;
        return bytes;
    }
};

} // namespace tn::testing
