/*
 * Reads and writes records and tagged families over three cursor types (JSON text, a parsed Value
 * and a Buffered tree), driven by each record's RecordTraits field table and each family's
 * FamilyTraits. Every reader calls prepare on its cursor first, then picks object or array form by
 * the cursor's kind. Field tables are walked by position with for_each_field, so a runtime index
 * reaches a compile-time field. Tagged text is read in one pass by buffering each non-tag entry
 * and reading the chosen kind's record from that buffer afterwards. Writers go either to a Writer
 * stream or to a member vector that becomes a Value.
 */
#pragma once

// The record readers and writers, written once over the field tables of
// fields.h and the cursors of cursor.h:
//
// * reading a record from an object (entries in the road's order; declared
//   keys matched byte for byte; a declared key met twice fails; undeclared
//   keys kept by open records and skipped by closed ones; then the fields
//   settled in declaration order) or, for a closed record, from an array;
// * reading a tagged family from an object or an array;
// * writing a record in declared order (then its kept keys), or as a parsed
//   value whose keys come out sorted.

#include "records/json/fields.h"

#include <array>
#include <utility>
#include <variant>

namespace tn::json {

namespace detail {

// Calls visit(field, index) on each tuple element; the comma fold runs the calls left to right, so
// indices count 0, 1, 2 in declaration order, which find_field, read_field_at and settle all rely
// on.
template<typename Tuple, typename Visit>
void for_each_field(const Tuple& fields, Visit&& visit)
{
    std::apply(
        [&](const auto&... field) {
            size_t index = 0;
            (visit(field, index++), ...);
        },
        fields);
}

// True exactly when RecordTraits<R> declares a kept member; such open records hold undeclared keys
// instead of skipping them, and write them back after their declared fields.
template<typename R>
constexpr bool is_open = requires
{
    RecordTraits<R>::kept;
};

// Built once per record type and kept for the program's life, so the returned reference stays
// valid; it is "struct " followed by the traits name and appears in type errors and length errors.
template<typename R>
const std::string& struct_name()
{
    static const std::string name = "struct " + std::string(RecordTraits<R>::name);
    return name;
}

template<typename R>
constexpr size_t field_count()
{
    return std::tuple_size_v<std::decay_t<decltype(RecordTraits<R>::fields())>>;
}

// Returns the index of the first field whose key equals key byte for byte, or the tuple size when
// none does; the found check keeps the first match if two fields share a key, though every field
// is still visited.
template<typename Tuple>
size_t find_field(const Tuple& fields, std::string_view key)
{
    size_t found = std::tuple_size_v<Tuple>;
    for_each_field(fields, [&](const auto& field, size_t index) {
        if (found == std::tuple_size_v<Tuple> && field.key == key)
            found = index;
    });
    return found;
}

// Turns a runtime index into a call on that field's codec: every field is visited and only the one
// at wanted reads into its member. An index past the last field reads nothing, so callers pass
// only indices below field_count.
template<typename R, typename C>
Ok read_field_at(size_t wanted, C& cursor, R& out)
{
    Ok result;
    for_each_field(RecordTraits<R>::fields(), [&](const auto& field, size_t index) {
        if (index == wanted)
            result = std::decay_t<decltype(field)>::codec::read(cursor, out.*(field.member));
    });
    return result;
}

// Fields from `first` on that were not read: required ones fail through
// `missing`, the others take their absent value.
template<typename R, typename Missing>
Ok settle(R& out, const bool* seen, size_t first, Missing&& missing)
{
    Ok result;
    for_each_field(RecordTraits<R>::fields(), [&](const auto& field, size_t index) {
        // Once a required field has failed, later fields are left alone; fields before first
        // (array form) or marked in seen (object form) were read and keep their values. seen may
        // be null when first alone tells what was read.
        if (result.is_error() || index < first || (seen && seen[index]))
            return;
        // Optional and Defaulted fields both take the table's fallback, so an absent field ends
        // with a known value rather than whatever out held before.
        switch (field.presence) {
        case Presence::Required:
            result = missing(field.key);
            break;
        case Presence::Optional:
        case Presence::Defaulted:
            out.*(field.member) = field.fallback;
            break;
        }
    });
    return result;
}

// Example: with fields a (required) and b (defaulted), the input {"b":1,"x":2} reads b, keeps or
// skips x depending on whether the record is open, then fails in settle because a never came.
template<typename R, typename C>
Ok read_record_object(C& cursor, R& out)
{
    constexpr size_t count = field_count<R>();
    // Indexed like the field table and zero-initialised, so every field starts unread.
    std::array<bool, count> seen {};
    std::vector<Object::Member> kept;
    TRY(cursor.members([&](std::string_view key, auto& member) -> Ok {
        size_t index = find_field(RecordTraits<R>::fields(), key);
        if (index == count) {
            if constexpr (is_open<R>) {
                // The TRY inside the argument returns the member's error from the lambda before
                // anything is kept.
                kept.emplace_back(std::string(key), TRY(member.take_value()));
                return {};
            } else {
                // Closed records still consume the value so the cursor can move on to the next
                // key.
                return member.skip();
            }
        }
        // The second occurrence fails even though the first one was read; its value remains in
        // out.
        if (seen[index])
            return cursor.fail(duplicate_field(key));
        seen[index] = true;
        return read_field_at(index, member, out);
    }));
    // Settling runs only after every member was walked, so a syntax error in a later member is
    // reported before a missing required field.
    TRY(settle(out, seen.data(), 0, [&](std::string_view key) { return cursor.fail(missing_field(key)); }));
    // The kept container is replaced as a whole, so keys kept in out before this read do not
    // survive it.
    if constexpr (is_open<R>)
        out.*(RecordTraits<R>::kept) = Object::from_members(std::move(kept));
    return {};
}

// Element i fills field i. Example: a three-field record given [1,2] reads fields 0 and 1, then
// settle starts at 2; if field 2 is required the result is invalid_length(2, "struct ... with 3
// elements"), otherwise it takes its fallback. A fourth element fails through surplus_error before
// being read.
template<typename R, typename C>
Ok read_record_array(C& cursor, R& out)
{
    constexpr size_t count = field_count<R>();
    size_t given = 0;
    TRY(cursor.elements([&](auto& element) -> Ok {
        if (given >= count)
            return cursor.surplus_error(count);
        return read_field_at(given++, element, out);
    }));
    // The key passed in is ignored: array form reports how many elements came and how many the
    // record has instead.
    return settle(out, nullptr, given, [&](std::string_view) {
        std::string expected
            = struct_name<R>() + " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
        return cursor.fail(invalid_length(given, expected));
    });
}

// Emit rules act only on types having the tested member: WhenSet needs has_value, WhenTrue needs
// exactly bool, WhenNotEmpty needs empty; any other type is written. Example: a bool false marked
// WhenTrue is left out, while an int marked WhenTrue is always written.
template<typename Field, typename T>
bool emitted(const Field& field, const T& value)
{
    switch (field.emit) {
    case Emit::Always:
        return true;
    case Emit::WhenSet:
        if constexpr (requires { value.has_value(); })
            return value.has_value();
        return true;
    case Emit::WhenTrue:
        if constexpr (std::is_same_v<T, bool>)
            return value;
        return true;
    case Emit::WhenNotEmpty:
        if constexpr (requires { value.empty(); })
            return !value.empty();
        return true;
    }
    return true;
}

// Writes key then value for each emitted field in declaration order, then an open record's kept
// entries in their container's order; only members are written, so the caller opens and closes the
// object.
template<typename R>
void write_members(Writer& writer, const R& record)
{
    for_each_field(RecordTraits<R>::fields(), [&](const auto& field, size_t) {
        const auto& value = record.*(field.member);
        if (!emitted(field, value))
            return;
        writer.key(field.key);
        std::decay_t<decltype(field)>::codec::write(writer, value);
    });
    if constexpr (is_open<R>) {
        for (const auto& [key, value] : record.*(RecordTraits<R>::kept)) {
            writer.key(key);
            writer.value(value);
        }
    }
}

// Same selection as write_members, but appends to a vector so a caller can put other members
// first, as tagged_to_value does with the tag.
template<typename R>
void collect_members(const R& record, std::vector<Object::Member>& members)
{
    for_each_field(RecordTraits<R>::fields(), [&](const auto& field, size_t) {
        const auto& value = record.*(field.member);
        if (emitted(field, value))
            members.emplace_back(std::string(field.key), std::decay_t<decltype(field)>::codec::to_value(value));
    });
    if constexpr (is_open<R>) {
        for (const auto& member : record.*(RecordTraits<R>::kept))
            members.push_back(member);
    }
}

// ---- Tagged families. ----

template<typename F, typename C>
Result<size_t> resolve_kind(C& tag, bool accept_index)
{
    using T = FamilyTraits<F>;
    // Finds the tag's position in T::kinds. A string must equal one kind name; an unsigned number
    // counts only when accept_index is set, e.g. with three kinds 2 selects the third and 3 fails
    // with "variant index 0 <= i < 3". Any other tag kind fails as a type error.
    TRY(tag.prepare());
    if (tag.kind() == Kind::String) {
        std::string_view text = tag.scalar().text;
        for (size_t i = 0; i < T::kinds.size(); ++i)
            if (T::kinds[i] == text)
                return i;
        return tag.fail(unknown_variant(text, T::kinds));
    }
    if (tag.kind() == Kind::Unsigned && accept_index) {
        uint64_t index = tag.scalar().unsigned_value;
        if (index < T::kinds.size())
            return static_cast<size_t>(index);
        return tag.value_error("variant index 0 <= i < " + std::to_string(T::kinds.size()));
    }
    return tag.type_error("variant identifier");
}

template<typename F, typename C>
Ok read_kind(size_t index, C& rest, F& out)
{
    auto& variant = FamilyTraits<F>::get(out);
    using Variant = std::decay_t<decltype(variant)>;
    Ok result;
    [&]<size_t... I>(std::index_sequence<I...>)
    {
        ((I == index ? (result = read_record(rest, variant.template emplace<I>()), 0) : 0), ...);
    }
    (std::make_index_sequence<std::variant_size_v<Variant>> {});
    return result;
}

// Expected-type text for type errors when a tagged item is neither object nor array.
template<typename F>
std::string family_expected()
{
    return "internally tagged enum " + std::string(FamilyTraits<F>::name);
}

// File text: the tag is read where it stands, every other entry is
// buffered, and the kind's record is read from the buffered rest. Errors of
// the rest take the position at the end of the item.
template<typename F>
Ok read_tagged_text(TextCursor& cursor, F& out)
{
    using T = FamilyTraits<F>;
    // Stays empty until the tag is read; in an array that is the first element, so every later
    // element goes to the buffer.
    std::optional<size_t> index;
    Buffered rest;
    if (cursor.kind() == Kind::Object) {
        Buffered::Object entries;
        TRY(cursor.members([&](std::string_view key, TextCursor& member) -> Ok {
            if (key == T::tag) {
                if (index)
                    return cursor.fail(duplicate_field(T::tag));
                // Text never accepts a numeric tag, since accept_index is false here.
                index = TRY(resolve_kind<F>(member, false));
                return {};
            }
            // Each non-tag entry is copied into a Buffered tree in its text order, because the tag
            // that decides how to read it may come later.
            entries.emplace_back(std::string(key), TRY(member.take_buffered()));
            return {};
        }));
        rest = Buffered(std::move(entries));
    } else {
        Buffered::Array items;
        TRY(cursor.elements([&](TextCursor& element) -> Ok {
            if (!index) {
                index = TRY(resolve_kind<F>(element, false));
                return {};
            }
            items.push_back(TRY(element.take_buffered()));
            return {};
        }));
        rest = Buffered(std::move(items));
    }
    // An object without the tag key, or an empty array, ends here.
    if (!index)
        return cursor.fail(missing_field(T::tag));
    BufferedCursor rest_cursor(rest);
    if (auto read = read_kind(*index, rest_cursor, out); read.is_error())
        return cursor.wrap(read.error());
    return {};
}

template<typename F>
Ok read_tagged_value(ValueCursor& cursor, F& out)
{
    using T = FamilyTraits<F>;
    // Numeric tags count only on the buffered road and only when the family allows them;
    // decode_value and decode_owned start on the parsed road, where a tag must be a name.
    bool accept_index = cursor.road() == Road::Buffered && T::index_in_buffered_data;
    if (cursor.kind() == Kind::Object) {
        // The tag is looked up by key wherever it stands, and the kind's record is read from a
        // view of the same object without that key.
        const Value* tag = cursor.value().find(T::tag);
        if (!tag)
            return cursor.fail(missing_field(T::tag));
        ValueCursor tag_cursor(*tag, cursor.road());
        size_t index = TRY(resolve_kind<F>(tag_cursor, accept_index));
        ValueCursor rest = cursor.without_key(T::tag);
        return read_kind(index, rest, out);
    }
    // Array form: the first element is the tag and the rest is the kind's record, so an empty
    // array has no tag.
    if (cursor.value().as_array().empty())
        return cursor.fail(missing_field(T::tag));
    ValueCursor tag_cursor(cursor.value().as_array().front(), cursor.road());
    size_t index = TRY(resolve_kind<F>(tag_cursor, accept_index));
    ValueCursor rest = cursor.after_first();
    return read_kind(index, rest, out);
}

// Scans every entry rather than stopping at the first tag, so a second tag entry fails as a
// duplicate; the tag's entry is then removed from the rest by its position.
template<typename F>
Ok read_tagged_buffered(BufferedCursor& cursor, F& out)
{
    using T = FamilyTraits<F>;
    if (cursor.kind() == Kind::Object) {
        auto& entries = cursor.value().as_object();
        std::optional<size_t> index;
        size_t tag_entry = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].first != T::tag)
                continue;
            if (index)
                return cursor.fail(duplicate_field(T::tag));
            BufferedCursor tag_cursor(entries[i].second);
            index = TRY(resolve_kind<F>(tag_cursor, T::index_in_buffered_data));
            tag_entry = i;
        }
        if (!index)
            return cursor.fail(missing_field(T::tag));
        BufferedCursor rest = cursor.without_entry(tag_entry);
        return read_kind(*index, rest, out);
    }
    if (cursor.value().as_array().empty())
        return cursor.fail(missing_field(T::tag));
    BufferedCursor tag_cursor(cursor.value().as_array().front());
    size_t index = TRY(resolve_kind<F>(tag_cursor, T::index_in_buffered_data));
    BufferedCursor rest = cursor.after_first();
    return read_kind(index, rest, out);
}

} // namespace detail

// Object form is accepted for every record; array form only when RecordTraits<R>::array_form is
// set, and anything else fails as a type error naming the struct.
template<typename R, typename C>
Ok read_record(C& cursor, R& out)
{
    TRY(cursor.prepare());
    if (cursor.kind() == Kind::Object)
        return detail::read_record_object(cursor, out);
    if constexpr (RecordTraits<R>::array_form) {
        if (cursor.kind() == Kind::Array)
            return detail::read_record_array(cursor, out);
    }
    return cursor.type_error(detail::struct_name<R>());
}

// Checks the shape once, then picks the reader by cursor type at compile time: text is buffered,
// parsed values use key lookup, and any other cursor is read as buffered.
template<typename F, typename C>
Ok read_tagged(C& cursor, F& out)
{
    TRY(cursor.prepare());
    if (cursor.kind() != Kind::Object && cursor.kind() != Kind::Array)
        return cursor.type_error(detail::family_expected<F>());
    if constexpr (std::is_same_v<C, TextCursor>)
        return detail::read_tagged_text(cursor, out);
    else if constexpr (std::is_same_v<C, ValueCursor>)
        return detail::read_tagged_value(cursor, out);
    else
        return detail::read_tagged_buffered(cursor, out);
}

template<typename R>
void write_record(Writer& writer, const R& record)
{
    writer.begin_object();
    detail::write_members(writer, record);
    writer.end_object();
}

// Members are gathered in declaration order, then given to Object::from_members to form the value.
template<typename R>
Value record_to_value(const R& record)
{
    std::vector<Object::Member> members;
    detail::collect_members(record, members);
    return Object::from_members(std::move(members));
}

// A tagged item is written with its tag first, then the kind's members.
template<typename F>
void write_tagged(Writer& writer, const F& item)
{
    const auto& variant = FamilyTraits<F>::get(item);
    writer.begin_object();
    writer.key(FamilyTraits<F>::tag);
    // The kind name is chosen by the variant's active index, so kinds must list names in the order
    // of the variant's alternatives, the same pairing read_kind uses.
    writer.string(FamilyTraits<F>::kinds[variant.index()]);
    std::visit([&](const auto& kind) { detail::write_members(writer, kind); }, variant);
    writer.end_object();
}

template<typename F>
Value tagged_to_value(const F& item)
{
    const auto& variant = FamilyTraits<F>::get(item);
    std::vector<Object::Member> members;
    members.emplace_back(std::string(FamilyTraits<F>::tag), Value(FamilyTraits<F>::kinds[variant.index()]));
    std::visit([&](const auto& kind) { detail::collect_members(kind, members); }, variant);
    return Object::from_members(std::move(members));
}

// ---- Whole inputs. ----

// JSON text holding one value of the codec's type and nothing after it.
template<typename Codec>
Result<typename Codec::type> decode_text(std::string_view text)
{
    TextReader reader(text);
    TextCursor cursor(reader);
    typename Codec::type out {};
    TRY(Codec::read(cursor, out));
    // Runs only after a successful read and rejects anything but white space after the value.
    TRY(reader.finish());
    return out;
}

// A borrowed parsed value, left as it is.
template<typename Codec>
Result<typename Codec::type> decode_value(const Value& value)
{
    ValueCursor cursor(value, Road::Parsed);
    typename Codec::type out {};
    TRY(Codec::read(cursor, out));
    return out;
}

// An owned parsed value, which the reader may take apart.
template<typename Codec>
Result<typename Codec::type> decode_owned(Value&& value)
{
    // The argument is moved into a local so the owner pointer given to the cursor refers to
    // storage held for the whole read; the caller's value is left moved-from.
    Value owned = std::move(value);
    ValueCursor cursor(owned, Road::Parsed, &owned);
    typename Codec::type out {};
    TRY(Codec::read(cursor, out));
    return out;
}

// The style goes to the Writer; the text is taken out once the codec has written the whole value.
template<typename Codec>
std::string encode(const typename Codec::type& value, Writer::Style style)
{
    Writer writer(style);
    Codec::write(writer, value);
    return writer.take();
}

} // namespace tn::json
