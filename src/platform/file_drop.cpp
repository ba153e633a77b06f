/*
 * Turns a dropped uri-list into local paths and builds the payload of the drag-drop event. Each
 * line is trimmed and comment lines are skipped. path_of then keeps only local file URIs, cut at
 * any query or fragment and percent-decoded. Lines that fail are dropped without an error.
 */
#include "src/platform/file_drop.h"

#include "records/text/ascii.h"
#include "records/text/percent.h"

namespace tn::platform {

namespace {

// A path holding a NUL byte cannot name a file.
std::optional<std::string> percent_decoded(std::string_view text)
{
    std::optional<std::string> out = text::percent_decode(text);
    if (out && out->find('\0') != std::string::npos)
        return std::nullopt;
    return out;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text::ascii_iequals(text.substr(0, prefix.size()), prefix);
}

std::string_view trimmed(std::string_view line)
{
    // Stripping a trailing carriage return lets CRLF lists be split on '\n' alone.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

std::optional<std::string> path_of(std::string_view uri)
{
    if (!starts_with_ignoring_case(uri, "file:"))
        return std::nullopt;
    std::string_view rest = uri.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        std::string_view host = rest.substr(0, slash);
        bool local = host.empty() || (host.size() == 9 && starts_with_ignoring_case(host, "localhost"));
        if (!local)
            return std::nullopt;
        rest = rest.substr(slash);
    }
    // A query or fragment is no part of a file's name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    // A relative form such as "file:tmp/a" has no leading slash and is refused.
    if (!rest.starts_with("/"))
        return std::nullopt;
    auto decoded = percent_decoded(rest);
    if (!decoded || decoded->empty() || decoded->front() != '/')
        return std::nullopt;
    return decoded;
}

} // namespace

std::vector<std::string> paths_from_uri_list(std::string_view list)
{
    std::vector<std::string> paths;
    while (!list.empty()) {
        size_t end = list.find('\n');
        std::string_view line = trimmed(list.substr(0, end));
        // A last line with no newline is taken whole, and the empty rest then ends the loop.
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        // Paths keep the list's order, and duplicates are kept.
        if (auto path = path_of(line))
            paths.push_back(std::move(*path));
    }
    return paths;
}

PhysicalPoint physical_point(double x, double y, int scale_factor)
{
    // A scale factor of zero or below counts as 1. At scale 2, x=10 gives 20.
    double scale = scale_factor > 0 ? scale_factor : 1;
    return { x * scale, y * scale };
}

json::Value drag_drop_payload(
    DragDropKind kind, const std::vector<std::string>& paths, std::optional<PhysicalPoint> position)
{
    // Indexed by the enum's value, so this order must match Enter, Over, Drop, Leave.
    static constexpr const char* kNames[] = { "enter", "over", "drop", "leave" };
    json::Object payload;
    payload.set("type", json::Value(kNames[static_cast<int>(kind)]));
    if (kind == DragDropKind::Enter || kind == DragDropKind::Drop) {
        json::Array list;
        for (const std::string& path : paths)
            list.emplace_back(path);
        payload.set("paths", json::Value(std::move(list)));
    }
    // Enter also carries the position when one is given; Leave carries only the type.
    if (position && (kind == DragDropKind::Over || kind == DragDropKind::Drop || kind == DragDropKind::Enter)) {
        json::Object point;
        point.set("x", json::Value(position->x));
        point.set("y", json::Value(position->y));
        payload.set("position", json::Value(std::move(point)));
    }
    return json::Value(std::move(payload));
}

} // namespace tn::platform
