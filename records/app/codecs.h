#pragma once

// Field codecs the application records need beyond the shared kit: a record
// read from an array whatever its traits say, argument records whose array
// form must be complete, fixed-length number arrays (cameras, clip boxes),
// sets written sorted and once, maps keyed by page numbers, and optional
// members that are always written (as null when they hold nothing).

#include "records/json/errors.h"
#include "records/json/fields.h"
#include "records/json/record_io.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tn::app::codec {

// An optional member written always, as null when it holds nothing.
template<typename Codec, typename Owner>
json::Field<Owner, json::Opt<Codec>> nullable(std::string_view key, std::optional<typename Codec::type> Owner::*member)
{
    return { key, member, json::Presence::Optional, json::Emit::Always, {} };
}

// A record read from an object or an array of its members in order, for
// records whose shared traits do not declare the array form.
template<typename R>
struct WithArrayForm {
    using type = R;
    template<typename C>
    static Ok read(C& cursor, R& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() == json::Kind::Array)
            return json::detail::read_record_array(cursor, out);
        return json::read_record(cursor, out);
    }
    static void write(json::Writer& writer, const R& record) { json::write_record(writer, record); }
    static json::Value to_value(const R& record) { return json::record_to_value(record); }
};

// A command argument record: its array form needs every member, the
// optional ones included (as null), so that a short array is never taken
// for a record with its last members left out. Arguments always arrive as
// parsed values, the only roads that can count elements before reading.
template<typename R>
struct CompleteArray {
    using type = R;
    template<typename C>
    static Ok read(C& cursor, R& out)
    {
        TRY(cursor.prepare());
        if constexpr (requires { cursor.element_count(); }) {
            constexpr size_t count = json::detail::field_count<R>();
            if (cursor.kind() == json::Kind::Array && cursor.element_count() < count) {
                std::string expected = json::detail::struct_name<R>() + " with " + std::to_string(count)
                    + (count == 1 ? " element" : " elements");
                return cursor.fail(json::invalid_length(cursor.element_count(), expected));
            }
        }
        return json::read_record(cursor, out);
    }
    static void write(json::Writer& writer, const R& record) { json::write_record(writer, record); }
    static json::Value to_value(const R& record) { return json::record_to_value(record); }
};

// Exactly N numbers, each taken as a double.
template<size_t N>
struct Numbers {
    using type = std::array<double, N>;

    static const std::string& expected()
    {
        static const std::string text = "an array of length " + std::to_string(N);
        return text;
    }

    template<typename C>
    static Ok read(C& cursor, type& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() != json::Kind::Array)
            return cursor.type_error(expected());
        size_t given = 0;
        TRY(cursor.elements([&](auto& element) -> Ok {
            if (given >= N)
                return cursor.surplus_error(N);
            return json::F64::read(element, out[given++]);
        }));
        if (given < N)
            return cursor.fail(json::invalid_length(given, expected()));
        return {};
    }
    static void write(json::Writer& writer, const type& numbers)
    {
        writer.begin_array();
        for (double number : numbers)
            writer.number(number);
        writer.end_array();
    }
    static json::Value to_value(const type& numbers)
    {
        json::Array array;
        for (double number : numbers)
            array.emplace_back(number);
        return array;
    }
};

// Texts read from an array, a repeat counting once; written in ascending
// byte order.
struct TextSet {
    using type = std::set<std::string>;
    template<typename C>
    static Ok read(C& cursor, type& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() != json::Kind::Array)
            return cursor.type_error("a sequence");
        out.clear();
        return cursor.elements([&](auto& element) -> Ok {
            std::string text;
            TRY(json::Text::read(element, text));
            out.insert(std::move(text));
            return {};
        });
    }
    static void write(json::Writer& writer, const type& texts)
    {
        writer.begin_array();
        for (const auto& text : texts)
            writer.string(text);
        writer.end_array();
    }
    static json::Value to_value(const type& texts)
    {
        json::Array array;
        for (const auto& text : texts)
            array.emplace_back(text);
        return array;
    }
};

// The decimal text of a u32, nothing else: no sign, no space, no fraction.
std::optional<uint32_t> parse_page_number(std::string_view key);

// An object whose member names are page numbers in decimal; of two names
// for the same page the later wins. Written in ascending page order.
struct PageMap {
    using type = std::map<uint32_t, std::string>;
    template<typename C>
    static Ok read(C& cursor, type& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() != json::Kind::Object)
            return cursor.type_error("a map");
        out.clear();
        return cursor.members([&](std::string_view key, auto& member) -> Ok {
            auto page = parse_page_number(key);
            if (!page)
                return cursor.fail(json::invalid_value(json::describe_unexpected(json::Value(key)), "u32"));
            std::string text;
            TRY(json::Text::read(member, text));
            out.insert_or_assign(*page, std::move(text));
            return {};
        });
    }
    static void write(json::Writer& writer, const type& pages)
    {
        writer.begin_object();
        for (const auto& [page, text] : pages) {
            writer.key(std::to_string(page));
            writer.string(text);
        }
        writer.end_object();
    }
    static json::Value to_value(const type& pages)
    {
        json::Object object;
        for (const auto& [page, text] : pages)
            object.set(std::to_string(page), text);
        return object;
    }
};

using I64 = json::Integer<int64_t>;

} // namespace tn::app::codec
