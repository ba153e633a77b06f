#pragma once

// A file dragged out of the Moodle pane: the pane's page cannot follow the
// pointer past its border, so a thread of its own does: it shows the chip
// beside the cursor, reports the cursor while the main button is held, and
// reports where it was released.

#include "src/platform/drag_chip.h"
#include "src/platform/pointer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tn::moodle {

// Numbers the drags of this run; a thread whose number is no longer the
// counter's has been superseded.
std::atomic<uint64_t>& drag_counter();

// The main window's scale factor; 1.0 when it cannot be read or is not above 0.
double main_window_scale();

struct CursorPosition {
    double x = 0; // logical: physical divided by main_window_scale
    double y = 0;
    double px = 0; // physical screen pixels
    double py = 0;
};
std::optional<CursorPosition> cursor_position();

// The chip for a cursor at (x, y), physical pixels.
platform::ChipGeometry chip_geometry(std::string_view label, double scale, int32_t x, int32_t y);
// What the chip shows.
std::string chip_text(const std::string& label);

struct DragDevices {
    platform::Pointer* pointer = nullptr;
    platform::DragChips* chips = nullptr;
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
};

// The body of a drag's thread, with the installed pointer and chips and the
// real clock; the second form with the ones given.
void drag_follow_loop(const std::string& name, const std::string& url, double scale, uint64_t number);
void drag_follow_loop(
    const std::string& name, const std::string& url, double scale, uint64_t number, const DragDevices& devices);

} // namespace tn::moodle
