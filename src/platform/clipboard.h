#pragma once

// Reading a picture or text from the system clipboard, and putting files or text on it.

#include "records/result.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

    // The clipboard's text (UTF-8), or nothing when it holds none or cannot
    // be read in time. Called from a worker thread, like the picture read.
    // Never fails.
    virtual std::optional<std::string> read_clipboard_text() = 0;

    // Offers the files, as given (absolute paths), for pasting: as a list of
    // file addresses ("text/uri-list"), as the file managers' copied files
    // ("x-special/gnome-copied-files") and as plain text, one path a line.
    // Fails with the clipboard's own text when it cannot be taken.
    virtual Result<void> set_clipboard_files(const std::vector<std::string>& paths) = 0;

    // Puts the text (UTF-8) on the clipboard, as what was there is given
    // back after the program read a page's copy. Fails with the clipboard's
    // own text when it cannot be taken.
    virtual Result<void> set_clipboard_text(const std::string& text) = 0;
};

// The installed implementation (see installed.h), or null when none is
// (a program without a display has no clipboard).
std::shared_ptr<Clipboard> clipboard();

} // namespace tn::platform
