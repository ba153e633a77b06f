#pragma once

// The small window that follows the cursor during a file drag out of a child
// view: the file's name on a dark pill, never focused. One chip per drag,
// made and driven by the thread that follows that drag.

#include <cstdint>
#include <memory>
#include <string>

namespace tn::platform {

// The chip's place and size in physical pixels for a cursor position.
struct ChipGeometry {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

class DragChip {
public:
    virtual ~DragChip() = default;
    // Places the chip; `show` also shows it and brings it above other windows.
    virtual void move(const ChipGeometry& geometry, bool show) = 0;
};

class DragChips {
public:
    virtual ~DragChips() = default;
    // A hidden chip showing `label`, or null when none can be made. The chip
    // is destroyed with its object.
    virtual std::unique_ptr<DragChip> create(const std::string& label, double scale) = 0;
};

// The installed implementation, or null (tools, tests without one).
std::shared_ptr<DragChips> drag_chips();

} // namespace tn::platform
