#pragma once

// The mouse as a thread that follows a drag reads it: the pointer's place on
// the screen in physical pixels and whether the main button is held, and the
// scale factor of the main window. Without a way to read the pointer (no X11
// display), `read` answers nothing.

#include <cstdint>
#include <memory>
#include <optional>

namespace tn::platform {

struct PointerState {
    int32_t x = 0; // physical screen pixels
    int32_t y = 0;
    bool main_button = false;
};

class Pointer {
public:
    virtual ~Pointer() = default;
    // May be called from any thread, often (every few milliseconds).
    virtual std::optional<PointerState> read() = 0;
    // The main window's scale factor; nothing when there is no main window.
    virtual std::optional<double> main_window_scale() = 0;
};

// The installed implementation, or null (tools, tests without one).
std::shared_ptr<Pointer> pointer();

} // namespace tn::platform
