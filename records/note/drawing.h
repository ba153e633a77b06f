#pragma once

// Drawing items (the content of a drawing object: a stroke, a shape or an
// arrow) and PDF masks. Both are closed records: keys they do not declare
// are read past and not kept. Coordinates are offsets from the drawing
// object's position.

#include "records/json/buffered.h"
#include "records/json/fields.h"
#include "records/json/value.h"
#include "records/result.h"

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tn::note {

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};
using PointList = std::vector<Point>;

struct Stroke {
    PointList points;
    double width = 0;
    std::string color;
    bool highlighter = false;
    std::optional<double> opacity;
    // One pen pressure per point, by intent; nothing checks the lengths.
    std::vector<double> pressure;
    std::vector<PointList> parts;

    friend bool operator==(const Stroke&, const Stroke&) = default;
};

struct Shape {
    std::string shape;
    double w = 0;
    double h = 0;
    double width = 0;
    std::string color;
    std::optional<std::string> fill;

    friend bool operator==(const Shape&, const Shape&) = default;
};

struct Arrow {
    Point tail;
    Point head;
    Point c1;
    Point c2;
    double width = 0;
    std::string color;
    std::string head_style = "arrow";
    std::string tail_style = "none";
    std::optional<std::string> body;
    PointList shaft;

    friend bool operator==(const Arrow&, const Arrow&) = default;
};

// Kinds by index: 0 "stroke", 1 "shape", 2 "arrow".
using DrawingItem = std::variant<Stroke, Shape, Arrow>;

struct PdfMask {
    uint32_t page = 0;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    std::string color;

    friend bool operator==(const PdfMask&, const PdfMask&) = default;
};

// A point: an array of exactly two numbers, x first.
struct PointCodec {
    using type = Point;

    template<typename C>
    static Ok read(C& cursor, Point& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() != json::Kind::Array)
            return cursor.type_error("an array of length 2");
        size_t given = 0;
        TRY(cursor.elements([&](auto& element) -> Ok {
            if (given >= 2)
                return cursor.surplus_error(2);
            return json::F64::read(element, given++ == 0 ? out.x : out.y);
        }));
        if (given < 2)
            return cursor.fail(json::invalid_length(given, "an array of length 2"));
        return {};
    }
    static void write(json::Writer& writer, const Point& point)
    {
        writer.begin_array();
        writer.number(point.x);
        writer.number(point.y);
        writer.end_array();
    }
    static json::Value to_value(const Point& point)
    {
        return json::Array { json::Value(point.x), json::Value(point.y) };
    }
};

// A standalone item (one that travels by itself, as in a Markdown file's
// geometry block): the kind is taken by name only.
Result<DrawingItem> read_drawing_item(const json::Value& value);
// An item inside a drawing object: buffered data, where the kind may also be
// given by its index.
Result<DrawingItem> read_buffered_drawing_item(json::Buffered& item);
// The written form: a parsed value, so its keys print in ascending order.
json::Value drawing_item_to_value(const DrawingItem& item);
// An independent deep copy.
DrawingItem clone_drawing_item(const DrawingItem& item);

Result<PdfMask> read_pdf_mask(const json::Value& value);
json::Value pdf_mask_to_value(const PdfMask& mask);

} // namespace tn::note

namespace tn::json {

template<>
struct RecordTraits<note::Stroke> {
    static constexpr std::string_view name = "variant DrawingItem::Stroke";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using Points = ListOf<note::PointCodec>;
        static const auto table = std::make_tuple(required<Points>("points", &note::Stroke::points),
            required<F64>("width", &note::Stroke::width), required<Text>("color", &note::Stroke::color),
            defaulted<Bool>("highlighter", &note::Stroke::highlighter, false, Emit::WhenTrue),
            optional<F64>("opacity", &note::Stroke::opacity),
            defaulted<ListOf<F64>>("pressure", &note::Stroke::pressure, {}, Emit::WhenNotEmpty),
            defaulted<ListOf<Points>>("parts", &note::Stroke::parts, {}, Emit::WhenNotEmpty));
        return table;
    }
};

template<>
struct RecordTraits<note::Shape> {
    static constexpr std::string_view name = "variant DrawingItem::Shape";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table
            = std::make_tuple(required<Text>("shape", &note::Shape::shape), required<F64>("w", &note::Shape::w),
                required<F64>("h", &note::Shape::h), required<F64>("width", &note::Shape::width),
                required<Text>("color", &note::Shape::color), optional<Text>("fill", &note::Shape::fill));
        return table;
    }
};

template<>
struct RecordTraits<note::Arrow> {
    static constexpr std::string_view name = "variant DrawingItem::Arrow";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using P = note::PointCodec;
        static const auto table = std::make_tuple(required<P>("tail", &note::Arrow::tail),
            required<P>("head", &note::Arrow::head), required<P>("c1", &note::Arrow::c1),
            required<P>("c2", &note::Arrow::c2), required<F64>("width", &note::Arrow::width),
            required<Text>("color", &note::Arrow::color),
            defaulted<Text>("head_style", &note::Arrow::head_style, "arrow"),
            defaulted<Text>("tail_style", &note::Arrow::tail_style, "none"), optional<Text>("body", &note::Arrow::body),
            defaulted<ListOf<P>>("shaft", &note::Arrow::shaft, {}, Emit::WhenNotEmpty));
        return table;
    }
};

template<>
struct FamilyTraits<note::DrawingItem> {
    static constexpr std::string_view name = "DrawingItem";
    static constexpr std::string_view tag = "kind";
    static constexpr std::array<std::string_view, 3> kinds { "stroke", "shape", "arrow" };
    static constexpr bool index_in_buffered_data = true;
    static note::DrawingItem& get(note::DrawingItem& item) { return item; }
    static const note::DrawingItem& get(const note::DrawingItem& item) { return item; }
};

template<>
struct RecordTraits<note::PdfMask> {
    static constexpr std::string_view name = "PdfMask";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table
            = std::make_tuple(required<U32>("page", &note::PdfMask::page), required<F64>("x", &note::PdfMask::x),
                required<F64>("y", &note::PdfMask::y), required<F64>("w", &note::PdfMask::w),
                required<F64>("h", &note::PdfMask::h), required<Text>("color", &note::PdfMask::color));
        return table;
    }
};

} // namespace tn::json
