#pragma once

// The main window's default icon. The host decodes the PNG and scales it to
// `size`; the configuration only says which picture and how large.

#include "records/result.h"

#include <optional>
#include <string_view>

namespace tn::config {

struct IconSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const IconSize&, const IconSize&) = default;
};

struct WindowIcon {
    std::string_view png; // a PNG file in static storage
    IconSize size; // the size the icon is made at
};

// The size a window icon is made at, from the size the desktop reports for
// large icons: a dimension of zero or less (nothing reported) becomes 32.
IconSize window_icon_size(IconSize reported);

// The pixel size in a PNG's header, checking the signature and header chunk.
Result<IconSize> png_size(std::string_view png);

// The default window icon out of `png` at the size the rule above gives.
Result<WindowIcon> load_window_icon(std::string_view png, IconSize reported);

// load_window_icon on the compiled-in application icon. Linux desktops have
// no large-icon metric (the window manager scales the icon it is given), so
// the picture's own size stands in for the reported one. A failure is logged
// on standard error and leaves the window without a default icon.
std::optional<WindowIcon> load_default_window_icon();

} // namespace tn::config
