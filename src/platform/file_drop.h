#pragma once

// Files dragged onto the main view, without the toolkit: the paths of a
// `text/uri-list` and the event the front end hears ("drag-drop").

#include "records/json/value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::platform {

inline constexpr std::string_view kDragDropEvent = "drag-drop";

enum class DragDropKind { Enter, Over, Drop, Leave };

struct PhysicalPoint {
    double x = 0;
    double y = 0;
};

// The local paths of a uri-list: one URI per line (CRLF or LF), lines
// starting with '#' are comments. Only "file:" URIs whose host is empty or
// "localhost" count; they are percent-decoded. Anything else (web links,
// other hosts, a path that decodes to a NUL, a relative path) is left out,
// so a drop can never name something that is not a local file.
std::vector<std::string> paths_from_uri_list(std::string_view list);

// The toolkit's position (logical pixels of the view) in physical pixels.
PhysicalPoint physical_point(double x, double y, int scale_factor);

// The payload of "drag-drop": {"type", "paths"?, "position"?}. Paths go
// with "enter" and "drop", the position with "over" and "drop".
json::Value drag_drop_payload(
    DragDropKind kind, const std::vector<std::string>& paths, std::optional<PhysicalPoint> position);

} // namespace tn::platform
