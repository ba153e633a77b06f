#pragma once

// Reading a picture from the system clipboard.

#include <memory>
#include <optional>
#include <string>

namespace tn::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The clipboard's picture as the bytes of a PNG file, or nothing when it
    // holds no picture, cannot be read in time, or holds data that do not
    // decode. Called from a worker thread; an implementation that must use
    // the toolkit's main loop hands the work over and waits (about 200 ms
    // at most). Never fails.
    virtual std::optional<std::string> read_clipboard_png() = 0;
};

// The installed implementation (see installed.h), or null when none is
// (a program without a display has no clipboard).
std::shared_ptr<Clipboard> clipboard();

} // namespace tn::platform
