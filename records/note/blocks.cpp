/*
 * Converts blocks, paragraphs and runs into their written values through the generic record and
 * tagged-family encoders.
 */
#include "records/note/blocks.h"

#include "records/json/record_io.h"

namespace tn::note {

json::Value block_to_value(const Block& block)
{
    return json::tagged_to_value(block);
}

json::Value paragraph_to_value(const Paragraph& paragraph)
{
    return json::record_to_value(paragraph);
}

json::Value run_to_value(const Run& run)
{
    return json::record_to_value(run);
}

} // namespace tn::note
