/*
 * Reads and writes .notebook_data records and separator arguments through the shared record
 * codecs, and checks a cover hash before it may name a file.
 */
#include "records/app/notebook_data.h"

#include "records/json/record_io.h"

namespace tn::app {

using NotebookDataCodec = json::RecordOf<NotebookData>;
using SeparatorsCodec = json::RecordOf<Separators>;

NotebookData new_notebook_record()
{
    NotebookData data;
    data.format = notebook_format;
    data.version = notebook_data_version;
    data.separators = Separators {};
    return data;
}

Result<NotebookData> read_notebook_data_text(std::string_view text)
{
    return json::decode_text<NotebookDataCodec>(text);
}

std::string write_notebook_data_pretty(const NotebookData& data)
{
    // Works on a copy, so the caller's record is left as it was. The tag is always overwritten,
    // and version 0 (the struct default) becomes notebook_data_version, while any other version,
    // such as 2, is written unchanged.
    NotebookData written = data;
    written.format = notebook_format;
    if (written.version == 0)
        written.version = notebook_data_version;
    return json::encode<NotebookDataCodec>(written, json::Writer::Style::Pretty);
}

Result<Separators> read_separators_value(const json::Value& value)
{
    return json::decode_value<SeparatorsCodec>(value);
}

std::string write_separators_compact(const Separators& separators)
{
    return json::encode<SeparatorsCodec>(separators, json::Writer::Style::Compact);
}

std::string write_separator_entry_compact(const SeparatorEntry& entry)
{
    return json::encode<json::RecordOf<SeparatorEntry>>(entry, json::Writer::Style::Compact);
}

bool is_cover_hash(std::string_view hash)
{
    // The length is checked first, then each character: "00ff00ff00ff00ff" passes, while the same
    // digits in upper case, or any 15-digit string, fail.
    if (hash.size() != 16)
        return false;
    for (char c : hash) {
        bool digit = c >= '0' && c <= '9';
        bool lower_hex = c >= 'a' && c <= 'f';
        if (!digit && !lower_hex)
            return false;
    }
    return true;
}

} // namespace tn::app
