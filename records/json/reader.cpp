/*
 * Parses JSON text into one value, failing unless only white space follows it.
 */
#include "records/json/reader.h"

#include "records/json/text_reader.h"

namespace tn::json {

Result<Value> parse(std::string_view text)
{
    TextReader reader(text);
    Value value = TRY(reader.read_value());
    TRY(reader.finish());
    return value;
}

} // namespace tn::json
