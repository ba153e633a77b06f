#pragma once

// Canvas objects: the six kinds of positioned object on a note's canvas,
// tagged by "type". Every kind is an open record. An object is always read
// from a parsed value and always written as one, so its keys, declared and
// kept, print in ascending byte order.

#include "records/json/cursor.h"
#include "records/json/fields.h"
#include "records/json/value.h"
#include "records/note/blocks.h"
#include "records/note/drawing.h"
#include "records/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace tn::note {

struct TextObject {
    std::string id;
    double x = 0;
    double y = 0;
    int32_t z = 0;
    double width = 0;
    std::optional<double> min_height;
    std::vector<Block> blocks;
    bool locked = false;
    json::Object kept;

    friend bool operator==(const TextObject&, const TextObject&) = default;
};

struct ImageObject {
    std::string id;
    double x = 0;
    double y = 0;
    int32_t z = 0;
    std::string media;
    double width = 0;
    double height = 0;
    bool locked = false;
    json::Object kept;

    friend bool operator==(const ImageObject&, const ImageObject&) = default;
};

struct DrawingObject {
    std::string id;
    double x = 0;
    double y = 0;
    int32_t z = 0;
    DrawingItem item;
    bool locked = false;
    json::Object kept;

    friend bool operator==(const DrawingObject&, const DrawingObject&) = default;
};

struct GroupObject {
    std::string id;
    double x = 0;
    double y = 0;
    int32_t z = 0;
    double width = 0;
    std::optional<double> min_height;
    bool collapsed = false;
    std::optional<double> fill;
    std::optional<std::string> paper;
    std::vector<std::string> children;
    bool locked = false;
    json::Object kept;

    friend bool operator==(const GroupObject&, const GroupObject&) = default;
};

struct PdfObject {
    std::string id;
    double x = 0;
    double y = 0;
    int32_t z = 0;
    std::string media;
    // No accessor may assume that pages and aspects are of equal length.
    std::vector<uint32_t> pages;
    std::vector<double> aspects;
    std::string layout;
    double page_width = 0;
    double gap = 14;
    bool locked = false;
    std::vector<PdfMask> masks;
    bool hide_numbers = false;
    std::optional<std::string> numbering;
    json::Object kept;

    friend bool operator==(const PdfObject&, const PdfObject&) = default;
};

struct FileObject {
    std::string id;
    double x = 0;
    double y = 0;
    int32_t z = 0;
    std::string media;
    std::string name;
    uint64_t size = 0;
    double width = 0;
    double height = 0;
    bool collapsed = false;
    bool locked = false;
    json::Object kept;

    friend bool operator==(const FileObject&, const FileObject&) = default;
};

// Kinds by index: "text", "image", "drawing", "group", "pdf", "file".
using CanvasObject = std::variant<TextObject, ImageObject, DrawingObject, GroupObject, PdfObject, FileObject>;

Result<CanvasObject> read_canvas_object(const json::Value& value);

// The written form. It cannot fail: a non-finite float prints as null, and
// that object then reads back as unreadable and is kept as it stands.
json::Value canvas_object_to_value(const CanvasObject& object);
std::vector<json::Value> canvas_objects_to_values(const std::vector<CanvasObject>& objects);

// The objects of a canvas: those that read, and the values that did not, each
// list in its order in the input.
struct CanvasObjects {
    std::vector<CanvasObject> readable;
    std::vector<json::Value> unreadable;

    friend bool operator==(const CanvasObjects&, const CanvasObjects&) = default;
};

// Never fails; a value that does not read is kept unchanged.
void add_canvas_object(CanvasObjects& objects, json::Value value);
CanvasObjects split_canvas_objects(std::vector<json::Value> values);

// The canvas's "objects" as a field type: an array of any values in, split;
// written as the readable objects followed by the unreadable values.
struct CanvasObjectsCodec {
    using type = CanvasObjects;

    template<typename C>
    static Ok read(C& cursor, CanvasObjects& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() != json::Kind::Array)
            return cursor.type_error("a sequence");
        // Each object is read into its record as soon as it is parsed, so
        // only one object's parsed form is alive at a time: a large note
        // never holds all its objects twice.
        out = {};
        if constexpr (std::is_same_v<C, json::TextCursor>) {
            // Counted first on a copy of the reader: growing the list step by
            // step would move every object several times into fresh memory.
            json::TextReader probe = cursor.reader();
            size_t count = 0;
            TRY(probe.begin_array());
            while (TRY(probe.next_element())) {
                TRY(probe.skip_value());
                ++count;
            }
            out.readable.reserve(count);
        }
        TRY(cursor.elements([&](auto& element) -> Ok {
            add_canvas_object(out, TRY(element.take_value()));
            return {};
        }));
        return {};
    }
    static void write(json::Writer& writer, const CanvasObjects& objects);
    static json::Value to_value(const CanvasObjects& objects);
};

} // namespace tn::note

namespace tn::json {

template<>
struct RecordTraits<note::TextObject> {
    static constexpr std::string_view name = "TextObject";
    static constexpr bool array_form = false;
    static constexpr Object note::TextObject::*kept = &note::TextObject::kept;
    static const auto& fields()
    {
        using T = note::TextObject;
        static const auto table = std::make_tuple(required<Text>("id", &T::id), required<F64>("x", &T::x),
            required<F64>("y", &T::y), required<I32>("z", &T::z), required<F64>("width", &T::width),
            optional<F64>("min_height", &T::min_height), required<ListOf<Tagged<note::Block>>>("blocks", &T::blocks),
            defaulted<Bool>("locked", &T::locked, false, Emit::WhenTrue));
        return table;
    }
};

template<>
struct RecordTraits<note::ImageObject> {
    static constexpr std::string_view name = "ImageObject";
    static constexpr bool array_form = false;
    static constexpr Object note::ImageObject::*kept = &note::ImageObject::kept;
    static const auto& fields()
    {
        using T = note::ImageObject;
        static const auto table
            = std::make_tuple(required<Text>("id", &T::id), required<F64>("x", &T::x), required<F64>("y", &T::y),
                required<I32>("z", &T::z), required<Text>("media", &T::media), required<F64>("width", &T::width),
                required<F64>("height", &T::height), defaulted<Bool>("locked", &T::locked, false, Emit::WhenTrue));
        return table;
    }
};

template<>
struct RecordTraits<note::DrawingObject> {
    static constexpr std::string_view name = "DrawingObject";
    static constexpr bool array_form = false;
    static constexpr Object note::DrawingObject::*kept = &note::DrawingObject::kept;
    static const auto& fields()
    {
        using T = note::DrawingObject;
        static const auto table = std::make_tuple(required<Text>("id", &T::id), required<F64>("x", &T::x),
            required<F64>("y", &T::y), required<I32>("z", &T::z), required<Tagged<note::DrawingItem>>("item", &T::item),
            defaulted<Bool>("locked", &T::locked, false, Emit::WhenTrue));
        return table;
    }
};

template<>
struct RecordTraits<note::GroupObject> {
    static constexpr std::string_view name = "GroupObject";
    static constexpr bool array_form = false;
    static constexpr Object note::GroupObject::*kept = &note::GroupObject::kept;
    static const auto& fields()
    {
        using T = note::GroupObject;
        static const auto table = std::make_tuple(required<Text>("id", &T::id), required<F64>("x", &T::x),
            required<F64>("y", &T::y), required<I32>("z", &T::z), required<F64>("width", &T::width),
            optional<F64>("min_height", &T::min_height),
            defaulted<Bool>("collapsed", &T::collapsed, false, Emit::WhenTrue), optional<F64>("fill", &T::fill),
            optional<Text>("paper", &T::paper), defaulted<ListOf<Text>>("children", &T::children, {}),
            defaulted<Bool>("locked", &T::locked, false, Emit::WhenTrue));
        return table;
    }
};

template<>
struct RecordTraits<note::PdfObject> {
    static constexpr std::string_view name = "PdfObject";
    static constexpr bool array_form = false;
    static constexpr Object note::PdfObject::*kept = &note::PdfObject::kept;
    static const auto& fields()
    {
        using T = note::PdfObject;
        static const auto table = std::make_tuple(required<Text>("id", &T::id), required<F64>("x", &T::x),
            required<F64>("y", &T::y), required<I32>("z", &T::z), required<Text>("media", &T::media),
            required<ListOf<U32>>("pages", &T::pages), required<ListOf<F64>>("aspects", &T::aspects),
            required<Text>("layout", &T::layout), required<F64>("pageWidth", &T::page_width),
            defaulted<F64>("gap", &T::gap, 14.0), defaulted<Bool>("locked", &T::locked, false, Emit::WhenTrue),
            defaulted<ListOf<RecordOf<note::PdfMask>>>("masks", &T::masks, {}, Emit::WhenNotEmpty),
            defaulted<Bool>("hideNumbers", &T::hide_numbers, false, Emit::WhenTrue),
            optional<Text>("numbering", &T::numbering));
        return table;
    }
};

template<>
struct RecordTraits<note::FileObject> {
    static constexpr std::string_view name = "FileObject";
    static constexpr bool array_form = false;
    static constexpr Object note::FileObject::*kept = &note::FileObject::kept;
    static const auto& fields()
    {
        using T = note::FileObject;
        static const auto table = std::make_tuple(required<Text>("id", &T::id), required<F64>("x", &T::x),
            required<F64>("y", &T::y), required<I32>("z", &T::z), required<Text>("media", &T::media),
            required<Text>("name", &T::name), defaulted<U64>("size", &T::size, 0), required<F64>("width", &T::width),
            required<F64>("height", &T::height), defaulted<Bool>("collapsed", &T::collapsed, false, Emit::WhenTrue),
            defaulted<Bool>("locked", &T::locked, false, Emit::WhenTrue));
        return table;
    }
};

template<>
struct FamilyTraits<note::CanvasObject> {
    static constexpr std::string_view name = "CanvasObject";
    static constexpr std::string_view tag = "type";
    static constexpr std::array<std::string_view, 6> kinds { "text", "image", "drawing", "group", "pdf", "file" };
    // Canvas objects only ever come from parsed values.
    static constexpr bool index_in_buffered_data = false;
    static note::CanvasObject& get(note::CanvasObject& object) { return object; }
    static const note::CanvasObject& get(const note::CanvasObject& object) { return object; }
};

} // namespace tn::json
