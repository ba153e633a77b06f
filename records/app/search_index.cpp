/*
 * Reads and writes a notebook's search index and the PDF text cache's page maps; the page maps are
 * a bare object keyed by decimal page numbers, handled by the PageMap codec.
 */
#include "records/app/search_index.h"

#include "records/json/record_io.h"

namespace tn::app {

using IndexCodec = json::RecordOf<NotebookIndex>;

Result<NotebookIndex> read_notebook_index(std::string_view text)
{
    return json::decode_text<IndexCodec>(text);
}

std::string write_notebook_index_compact(const NotebookIndex& index)
{
    return json::encode<IndexCodec>(index, json::Writer::Style::Compact);
}

Result<PageTexts> read_page_texts(std::string_view text)
{
    return json::decode_text<codec::PageMap>(text);
}

std::string write_page_texts_compact(const PageTexts& pages)
{
    return json::encode<codec::PageMap>(pages, json::Writer::Style::Compact);
}

} // namespace tn::app
