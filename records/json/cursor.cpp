/*
 * Reads one JSON value from file text lazily and builds the error texts shared by the cursors. A
 * text cursor's prepare peeks at the next character: a container is left unread for members,
 * elements, take or skip, while a scalar is read at once into a Buffered, whose scalar() view the
 * codecs then use. The m_materialized flag records that the reader is already past the value, so
 * take, skip and type_error do not read it a second time. The parsed and buffered cursors build
 * "rest" views of a tagged record: the same object minus one member, or the same array minus
 * leading elements.
 */
#include "records/json/cursor.h"

namespace tn::json {

std::string elements_in_sequence(size_t declared)
{
    return std::to_string(declared) + (declared == 1 ? " element in sequence" : " elements in sequence");
}

Ok TextCursor::prepare()
{
    // Codecs call prepare more than once on one cursor (Opt, then its Inner), and a scalar is
    // already gone from the reader after the first call, so a repeated call must not peek again.
    if (m_prepared)
        return {};
    m_prepared = true;
    int next = m_reader.peek();
    if (next == '{') {
        m_kind = Kind::Object;
    } else if (next == '[') {
        m_kind = Kind::Array;
    } else {
        // Scalars are small: read them now, so that their kind (and a syntax
        // error) is known before any rule looks at them.
        m_scalar = TRY(m_reader.read_buffered());
        m_kind = m_scalar.kind();
        m_materialized = true;
    }
    return {};
}

Error TextCursor::type_error(std::string_view expected)
{
    // The position of a type error is the value's last character, so a
    // container is read to its end first; a syntax error inside it wins.
    std::string found;
    if (m_materialized) {
        found = describe(scalar());
    } else {
        // A syntax error found while skipping is returned as it is, in place of the invalid-type
        // text.
        if (auto skipped = m_reader.skip_value(); skipped.is_error())
            return skipped.release_error();
        m_materialized = true;
        found = m_kind == Kind::Object ? "map" : "sequence";
    }
    return fail(invalid_type(found, expected));
}

Result<Value> TextCursor::take_value()
{
    // Here the scalar was consumed by prepare, so it comes from m_scalar rather than from the
    // reader.
    if (m_materialized)
        return std::move(m_scalar).to_value();
    m_materialized = true;
    return m_reader.read_value();
}

Result<Buffered> TextCursor::take_buffered()
{
    if (m_materialized)
        return std::move(m_scalar);
    m_materialized = true;
    return m_reader.read_buffered();
}

Ok TextCursor::skip()
{
    // Once the value has been read, by prepare or by members/elements, skipping must not advance
    // the reader into the next value.
    if (m_materialized)
        return {};
    m_materialized = true;
    return m_reader.skip_value();
}

Error ValueCursor::surplus_error(size_t declared) const
{
    // With 3 elements left and 2 declared, buffered data gives "invalid length 3, expected 2
    // elements in sequence"; the parsed road gives "invalid length 3, expected fewer elements in
    // array".
    if (m_road == Road::Buffered)
        return fail(invalid_length(element_count(), elements_in_sequence(declared)));
    return fail(invalid_length(element_count(), "fewer elements in array"));
}

ValueCursor ValueCursor::without_key(std::string_view key) const
{
    // The rest keeps m_owned, so children may still be moved from on the owned road, and switches
    // to the buffered road for its surplus wording.
    ValueCursor rest(*m_value, Road::Buffered, m_owned);
    rest.m_has_skip_key = true;
    rest.m_skip_key = key;
    return rest;
}

ValueCursor ValueCursor::after_first() const
{
    ValueCursor rest(*m_value, Road::Buffered, m_owned);
    // Starting from 0 this gives 1, so element_count drops by one and elements begins at the
    // second item.
    rest.m_first_element = m_first_element + 1;
    return rest;
}

Error BufferedCursor::surplus_error(size_t declared) const
{
    return fail(invalid_length(element_count(), elements_in_sequence(declared)));
}

BufferedCursor BufferedCursor::without_entry(size_t index) const
{
    BufferedCursor rest(*m_value);
    // The entry is skipped by index, not key, so a second entry with the same key as the tag is
    // still visited.
    rest.m_skip_entry = index;
    return rest;
}

BufferedCursor BufferedCursor::after_first() const
{
    BufferedCursor rest(*m_value);
    rest.m_first_element = m_first_element + 1;
    return rest;
}

} // namespace tn::json
