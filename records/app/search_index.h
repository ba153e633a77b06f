#pragma once

// Search index files, one per Home entry: per note its searchable text and
// the text of the PDF pages it shows; and the PDF text cache's page texts.

#include "records/app/codecs.h"
#include "records/json/value.h"
#include "records/result.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tn::app {

struct PdfPageText {
    // Media key of the PDF.
    std::string key;
    // Counted from 1.
    uint32_t page = 0;
    std::string text;

    friend bool operator==(const PdfPageText&, const PdfPageText&) = default;
};

struct NoteIndexEntry {
    // The note file's modification time in whole seconds since 1970.
    uint64_t mtime = 0;
    std::string title;
    std::string text;
    std::vector<PdfPageText> pdf;
    // The PDF page text is complete; kept while mtime is unchanged.
    bool pdf_done = false;
    // The PDF text generation the entry was built under; 0 never matches.
    uint64_t pdf_gen = 0;

    friend bool operator==(const NoteIndexEntry&, const NoteIndexEntry&) = default;
};

struct NotebookIndex {
    // By note file name; of a name given twice the later entry wins.
    std::map<std::string, NoteIndexEntry> notes;

    friend bool operator==(const NotebookIndex&, const NotebookIndex&) = default;
};

Result<NotebookIndex> read_notebook_index(std::string_view text);
// Compact; every member of every entry written, notes by ascending name.
std::string write_notebook_index_compact(const NotebookIndex& index);

// A PDF's page texts by page number; written in ascending page order.
using PageTexts = std::map<uint32_t, std::string>;

Result<PageTexts> read_page_texts(std::string_view text);
std::string write_page_texts_compact(const PageTexts& pages);

} // namespace tn::app

namespace tn::json {

template<>
struct RecordTraits<app::PdfPageText> {
    static constexpr std::string_view name = "PdfPageText";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(required<Text>("key", &app::PdfPageText::key),
            required<U32>("page", &app::PdfPageText::page), required<Text>("text", &app::PdfPageText::text));
        return table;
    }
};

template<>
struct RecordTraits<app::NoteIndexEntry> {
    static constexpr std::string_view name = "NoteIndexEntry";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using E = app::NoteIndexEntry;
        static const auto table = std::make_tuple(required<U64>("mtime", &E::mtime), required<Text>("title", &E::title),
            required<Text>("text", &E::text), defaulted<ListOf<RecordOf<app::PdfPageText>>>("pdf", &E::pdf, {}),
            defaulted<Bool>("pdf_done", &E::pdf_done, false), defaulted<U64>("pdf_gen", &E::pdf_gen, 0));
        return table;
    }
};

template<>
struct RecordTraits<app::NotebookIndex> {
    static constexpr std::string_view name = "NotebookIndex";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table
            = std::make_tuple(required<MapOf<RecordOf<app::NoteIndexEntry>>>("notes", &app::NotebookIndex::notes));
        return table;
    }
};

} // namespace tn::json
