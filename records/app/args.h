#pragma once

// Records the backend reads from JSON the front end (or a page it drives)
// produced: the arguments of the export, area-render, pane, detection and
// AI-notebook commands, the lecture-page boxes the print page reports, and
// the geometry block a Markdown export appends. Command arguments arrive as
// parsed values, so their keys are met in byte order and a bad value is
// reported before a missing key; their array forms need every member.

#include "records/app/codecs.h"
#include "records/json/value.h"
#include "records/result.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::app {

struct ExportArgs {
    std::string note_path;
    std::string dest;
    std::string format;
    bool page_numbers = false;
    std::optional<std::string> title_header;
    bool export_date = false;
    bool geometry_block = false;

    friend bool operator==(const ExportArgs&, const ExportArgs&) = default;
};

struct ExportMergedArgs {
    std::vector<std::string> note_paths;
    std::string dest;
    std::string format;
    bool page_numbers = false;
    // Header per note, keyed by the path as written in note_paths.
    std::optional<std::map<std::string, std::string>> title_headers;
    bool export_date = false;
    bool geometry_block = false;

    friend bool operator==(const ExportMergedArgs&, const ExportMergedArgs&) = default;
};

struct RenderAreaArgs {
    // Canvas objects in their note.json form, unread.
    std::vector<json::Value> objects;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    std::optional<double> dpi;
    std::optional<std::string> note_key;
    // Nothing is distinct from false.
    std::optional<bool> engine_only;

    friend bool operator==(const RenderAreaArgs&, const RenderAreaArgs&) = default;
};

struct Bounds {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Also the element of the detection answers (written by answers.h).
struct DetectedItem {
    std::string kind;
    std::string path;
    std::string name;
    bool ignored = false;

    friend bool operator==(const DetectedItem&, const DetectedItem&) = default;
};

struct MediaSource {
    std::string key;
    std::string name;

    friend bool operator==(const MediaSource&, const MediaSource&) = default;
};

// The box of one lecture PDF page on a printed sheet, in CSS pixels.
struct Stamp {
    uint64_t sheet = 0;
    std::string key;
    uint32_t page = 0;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    // The sheet's content area: left, top, width, height.
    std::array<double, 4> clip {};

    friend bool operator==(const Stamp&, const Stamp&) = default;
};

// The geometry block of an exported Markdown note, as the import reads it.
struct GeoFile {
    std::vector<json::Value> objects;

    friend bool operator==(const GeoFile&, const GeoFile&) = default;
};

// Value-road readers, one per argument record; the error text is the
// reader's reason as the argument error carries it.
Result<ExportArgs> read_export_args_value(const json::Value& value);
Result<ExportMergedArgs> read_export_merged_args_value(const json::Value& value);
Result<RenderAreaArgs> read_render_area_args_value(const json::Value& value);
Result<Bounds> read_bounds_value(const json::Value& value);
Result<DetectedItem> read_detected_item_value(const json::Value& value);
Result<MediaSource> read_media_source_value(const json::Value& value);
// Lists: an array, each element an object or an array form; one failing
// element fails the list.
Result<std::vector<DetectedItem>> read_detected_items_value(const json::Value& value);
Result<std::vector<MediaSource>> read_media_sources_value(const json::Value& value);

// The print page's stamp list and the Markdown geometry block, from text.
Result<std::vector<Stamp>> read_stamps(std::string_view text);
Result<Stamp> read_stamp_value(const json::Value& value);
Result<GeoFile> read_geo_file(std::string_view text);

} // namespace tn::app

namespace tn::json {

template<>
struct RecordTraits<app::ExportArgs> {
    static constexpr std::string_view name = "ExportArgs";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using A = app::ExportArgs;
        static const auto table = std::make_tuple(required<Text>("notePath", &A::note_path),
            required<Text>("dest", &A::dest), required<Text>("format", &A::format),
            required<Bool>("pageNumbers", &A::page_numbers), optional<Text>("titleHeader", &A::title_header),
            required<Bool>("exportDate", &A::export_date), required<Bool>("geometryBlock", &A::geometry_block));
        return table;
    }
};

template<>
struct RecordTraits<app::ExportMergedArgs> {
    static constexpr std::string_view name = "ExportMergedArgs";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using A = app::ExportMergedArgs;
        static const auto table = std::make_tuple(required<ListOf<Text>>("notePaths", &A::note_paths),
            required<Text>("dest", &A::dest), required<Text>("format", &A::format),
            required<Bool>("pageNumbers", &A::page_numbers), optional<MapOf<Text>>("titleHeaders", &A::title_headers),
            required<Bool>("exportDate", &A::export_date), required<Bool>("geometryBlock", &A::geometry_block));
        return table;
    }
};

template<>
struct RecordTraits<app::RenderAreaArgs> {
    static constexpr std::string_view name = "RenderAreaArgs";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using A = app::RenderAreaArgs;
        static const auto table = std::make_tuple(required<ListOf<Raw>>("objects", &A::objects),
            required<F64>("x", &A::x), required<F64>("y", &A::y), required<F64>("w", &A::w), required<F64>("h", &A::h),
            optional<F64>("dpi", &A::dpi), optional<Text>("noteKey", &A::note_key),
            optional<Bool>("engineOnly", &A::engine_only));
        return table;
    }
};

template<>
struct RecordTraits<app::Bounds> {
    static constexpr std::string_view name = "Bounds";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using B = app::Bounds;
        static const auto table = std::make_tuple(
            required<F64>("x", &B::x), required<F64>("y", &B::y), required<F64>("w", &B::w), required<F64>("h", &B::h));
        return table;
    }
};

template<>
struct RecordTraits<app::DetectedItem> {
    static constexpr std::string_view name = "DetectedItem";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using D = app::DetectedItem;
        static const auto table = std::make_tuple(required<Text>("kind", &D::kind), required<Text>("path", &D::path),
            required<Text>("name", &D::name), required<Bool>("ignored", &D::ignored));
        return table;
    }
};

template<>
struct RecordTraits<app::MediaSource> {
    static constexpr std::string_view name = "MediaSource";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(
            required<Text>("key", &app::MediaSource::key), required<Text>("name", &app::MediaSource::name));
        return table;
    }
};

template<>
struct RecordTraits<app::Stamp> {
    static constexpr std::string_view name = "Stamp";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using S = app::Stamp;
        static const auto table = std::make_tuple(required<U64>("sheet", &S::sheet), required<Text>("key", &S::key),
            required<U32>("page", &S::page), required<F64>("x", &S::x), required<F64>("y", &S::y),
            required<F64>("w", &S::w), required<F64>("h", &S::h), required<app::codec::Numbers<4>>("clip", &S::clip));
        return table;
    }
};

template<>
struct RecordTraits<app::GeoFile> {
    static constexpr std::string_view name = "GeoFile";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        static const auto table = std::make_tuple(defaulted<ListOf<Raw>>("objects", &app::GeoFile::objects, {}));
        return table;
    }
};

} // namespace tn::json
