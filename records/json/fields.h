#pragma once

// Declarative field tables. A record describes itself once, in a
// specialisation of RecordTraits, and that table drives every road (file
// text, a borrowed or owned parsed value, buffered data) and both writers:
//
//   template<> struct RecordTraits<MediaInfo> {
//       static constexpr std::string_view name = "MediaInfo";  // "struct MediaInfo"
//       static constexpr bool array_form = true;               // closed records only
//       static const auto& fields()
//       {
//           static const auto table = std::make_tuple(
//               required<Text>("mime", &MediaInfo::mime),
//               required<U64>("size", &MediaInfo::size));
//           return table;
//       }
//       // An open record adds: static constexpr Object MediaInfo::*kept = &MediaInfo::kept;
//   };
//
// Categories: required (absent fails with "missing field"), optional (a
// std::optional member; absent or null hold nothing) and defaulted (absent
// takes the fallback; null fails like any other wrong type). Emit says when a
// writer puts the member out.
//
// A tagged family (a std::variant of kinds, each a record) describes itself
// in FamilyTraits: its name, tag key, kind names in index order, and whether
// buffered data may name a kind by its index.

#include "records/json/cursor.h"
#include "records/json/value.h"
#include "records/json/writer.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace tn::json {

enum class Presence { Required, Optional, Defaulted };
enum class Emit { Always, WhenSet, WhenTrue, WhenNotEmpty };

template<typename Owner, typename Codec>
struct Field {
    using codec = Codec;
    using type = typename Codec::type;

    std::string_view key;
    type Owner::*member;
    Presence presence;
    Emit emit;
    type fallback {};
};

template<typename R>
struct RecordTraits;

template<typename F>
struct FamilyTraits;

template<typename R, typename C>
Ok read_record(C& cursor, R& out);
template<typename R>
void write_record(Writer& writer, const R& record);
template<typename R>
Value record_to_value(const R& record);

template<typename F, typename C>
Ok read_tagged(C& cursor, F& out);
template<typename F>
void write_tagged(Writer& writer, const F& item);
template<typename F>
Value tagged_to_value(const F& item);

// ---- Codecs: how one field type reads and writes. ----

struct F64 {
    using type = double;
    template<typename C>
    static Ok read(C& cursor, double& out)
    {
        TRY(cursor.prepare());
        switch (cursor.kind()) {
        case Kind::Unsigned:
            out = static_cast<double>(cursor.scalar().unsigned_value);
            return {};
        case Kind::Signed:
            out = static_cast<double>(cursor.scalar().signed_value);
            return {};
        case Kind::Float:
            out = cursor.scalar().float_value;
            return {};
        default:
            return cursor.type_error("f64");
        }
    }
    static void write(Writer& writer, double value) { writer.number(value); }
    static Value to_value(double value) { return value; }
};

template<typename Int>
constexpr std::string_view integer_name();
template<>
constexpr std::string_view integer_name<uint8_t>()
{
    return "u8";
}
template<>
constexpr std::string_view integer_name<int32_t>()
{
    return "i32";
}
template<>
constexpr std::string_view integer_name<uint32_t>()
{
    return "u32";
}
template<>
constexpr std::string_view integer_name<int64_t>()
{
    return "i64";
}
template<>
constexpr std::string_view integer_name<uint64_t>()
{
    return "u64";
}

// An integer field never takes a float, not even a whole one; an integer
// outside the type's range is an invalid value.
template<typename Int>
struct Integer {
    using type = Int;
    template<typename C>
    static Ok read(C& cursor, Int& out)
    {
        TRY(cursor.prepare());
        Scalar scalar = cursor.scalar();
        if (cursor.kind() == Kind::Unsigned) {
            if (scalar.unsigned_value > static_cast<uint64_t>(std::numeric_limits<Int>::max()))
                return cursor.value_error(integer_name<Int>());
            out = static_cast<Int>(scalar.unsigned_value);
            return {};
        }
        if (cursor.kind() == Kind::Signed) {
            if constexpr (std::is_signed_v<Int>) {
                if (scalar.signed_value >= static_cast<int64_t>(std::numeric_limits<Int>::min())) {
                    out = static_cast<Int>(scalar.signed_value);
                    return {};
                }
            }
            return cursor.value_error(integer_name<Int>());
        }
        return cursor.type_error(integer_name<Int>());
    }
    static void write(Writer& writer, Int value)
    {
        if constexpr (std::is_signed_v<Int>)
            writer.number(static_cast<int64_t>(value));
        else
            writer.number(static_cast<uint64_t>(value));
    }
    static Value to_value(Int value)
    {
        if constexpr (std::is_signed_v<Int>)
            return Value(static_cast<int64_t>(value));
        else
            return Value(static_cast<uint64_t>(value));
    }
};

using U8 = Integer<uint8_t>;
using I32 = Integer<int32_t>;
using U32 = Integer<uint32_t>;
using U64 = Integer<uint64_t>;

struct Bool {
    using type = bool;
    template<typename C>
    static Ok read(C& cursor, bool& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() != Kind::Bool)
            return cursor.type_error("a boolean");
        out = cursor.scalar().boolean;
        return {};
    }
    static void write(Writer& writer, bool value) { writer.boolean(value); }
    static Value to_value(bool value) { return value; }
};

struct Text {
    using type = std::string;
    template<typename C>
    static Ok read(C& cursor, std::string& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() != Kind::String)
            return cursor.type_error("a string");
        out = cursor.scalar().text;
        return {};
    }
    static void write(Writer& writer, const std::string& value) { writer.string(value); }
    static Value to_value(const std::string& value) { return value; }
};

// Any JSON value, kept as a parsed value; never fails on a road that has
// already been parsed.
struct Raw {
    using type = Value;
    template<typename C>
    static Ok read(C& cursor, Value& out)
    {
        out = TRY(cursor.take_value());
        return {};
    }
    static void write(Writer& writer, const Value& value) { writer.value(value); }
    static Value to_value(const Value& value) { return value; }
};

// Null holds nothing; anything else is read as Inner.
template<typename Inner>
struct Opt {
    using type = std::optional<typename Inner::type>;
    template<typename C>
    static Ok read(C& cursor, type& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() == Kind::Null) {
            out.reset();
            return cursor.skip();
        }
        typename Inner::type value {};
        TRY(Inner::read(cursor, value));
        out = std::move(value);
        return {};
    }
    static void write(Writer& writer, const type& value)
    {
        if (value)
            Inner::write(writer, *value);
        else
            writer.null();
    }
    static Value to_value(const type& value) { return value ? Inner::to_value(*value) : Value(); }
};

template<typename Inner>
struct ListOf {
    using type = std::vector<typename Inner::type>;
    template<typename C>
    static Ok read(C& cursor, type& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() != Kind::Array)
            return cursor.type_error("a sequence");
        out.clear();
        return cursor.elements([&](auto& element) -> Ok { return Inner::read(element, out.emplace_back()); });
    }
    static void write(Writer& writer, const type& items)
    {
        writer.begin_array();
        for (const auto& item : items)
            Inner::write(writer, item);
        writer.end_array();
    }
    static Value to_value(const type& items)
    {
        Array array;
        array.reserve(items.size());
        for (const auto& item : items)
            array.push_back(Inner::to_value(item));
        return array;
    }
};

// A map of text to Inner. Of two equal keys the later wins; written in
// ascending key order.
template<typename Inner>
struct MapOf {
    using type = std::map<std::string, typename Inner::type>;
    template<typename C>
    static Ok read(C& cursor, type& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() != Kind::Object)
            return cursor.type_error("a map");
        out.clear();
        return cursor.members([&](std::string_view key, auto& member) -> Ok {
            typename Inner::type value {};
            TRY(Inner::read(member, value));
            out.insert_or_assign(std::string(key), std::move(value));
            return {};
        });
    }
    static void write(Writer& writer, const type& map)
    {
        writer.begin_object();
        for (const auto& [key, value] : map) {
            writer.key(key);
            Inner::write(writer, value);
        }
        writer.end_object();
    }
    static Value to_value(const type& map)
    {
        std::vector<Object::Member> members;
        members.reserve(map.size());
        for (const auto& [key, value] : map)
            members.emplace_back(key, Inner::to_value(value));
        return Object::from_members(std::move(members));
    }
};

template<typename R>
struct RecordOf {
    using type = R;
    template<typename C>
    static Ok read(C& cursor, R& out)
    {
        return read_record(cursor, out);
    }
    static void write(Writer& writer, const R& record) { write_record(writer, record); }
    static Value to_value(const R& record) { return record_to_value(record); }
};

template<typename F>
struct Tagged {
    using type = F;
    template<typename C>
    static Ok read(C& cursor, F& out)
    {
        return read_tagged(cursor, out);
    }
    static void write(Writer& writer, const F& item) { write_tagged(writer, item); }
    static Value to_value(const F& item) { return tagged_to_value(item); }
};

// ---- Field makers. ----

template<typename Codec, typename Owner>
Field<Owner, Codec> required(std::string_view key, typename Codec::type Owner::*member)
{
    return { key, member, Presence::Required, Emit::Always, {} };
}

template<typename Codec, typename Owner>
Field<Owner, Codec> defaulted(
    std::string_view key, typename Codec::type Owner::*member, typename Codec::type fallback, Emit emit = Emit::Always)
{
    return { key, member, Presence::Defaulted, emit, std::move(fallback) };
}

template<typename Codec, typename Owner>
Field<Owner, Opt<Codec>> optional(std::string_view key, std::optional<typename Codec::type> Owner::*member)
{
    return { key, member, Presence::Optional, Emit::WhenSet, {} };
}

} // namespace tn::json
