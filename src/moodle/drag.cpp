/*
 * Follows a file dragged out of the pane on a thread of its own. Each drag takes a number from
 * drag_counter. The loop polls the pointer every 8 ms while the main button is held and moves the
 * chip along with it. It emits "file-drag-move" at most every 48 ms with logical coordinates
 * beside the physical ones. After release it emits "file-drag-end". A newer drag raises the
 * counter, which stops an older loop without an end message. DragDevices lets the pointer, the
 * chips, the clock and the sleep be supplied.
 */
#include "src/moodle/drag.h"

#include "records/json/value.h"
#include "src/moodle/session.h"

#include <cmath>
#include <limits>
#include <thread>

namespace tn::moodle {

namespace {

using namespace std::chrono_literals;

// A product cut to the 32-bit range and truncated toward zero; not a number counts as 0.
int32_t to_int(double value)
{
    // Clamping before the cast keeps it defined; 1e12 gives INT32_MAX and -3.7 gives -3.
    if (std::isnan(value))
        return 0;
    value = std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
        static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(std::trunc(value));
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). "é" is two bytes but counts
// as 1. The text is not checked for validity.
size_t character_count(std::string_view text)
{
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

// x and y are logical, while px and py are the pointer's raw physical values.
json::Value drag_record(const char* type, const std::string& url, const std::string& name, double x, double y,
    const platform::PointerState& at)
{
    return json::Value(json::Object::from_members({ { "type", json::Value(type) }, { "url", json::Value(url) },
        { "name", json::Value(name) }, { "x", json::Value(x) }, { "y", json::Value(y) },
        { "px", json::Value(static_cast<double>(at.x)) }, { "py", json::Value(static_cast<double>(at.y)) } }));
}

// A missing pointer or scale, or one that is not finite or not above zero, gives 1.0, so callers
// can always divide by it.
double scale_of(platform::Pointer* pointer)
{
    std::optional<double> scale = pointer ? pointer->main_window_scale() : std::nullopt;
    return scale && std::isfinite(*scale) && *scale > 0 ? *scale : 1.0;
}

} // namespace

std::atomic<uint64_t>& drag_counter()
{
    static std::atomic<uint64_t> counter { 0 };
    return counter;
}

double main_window_scale()
{
    return scale_of(platform::pointer().get());
}

std::optional<CursorPosition> cursor_position()
{
    std::shared_ptr<platform::Pointer> pointer = platform::pointer();
    std::optional<platform::PointerState> at = pointer ? pointer->read() : std::nullopt;
    if (!at)
        return std::nullopt;
    double scale = scale_of(pointer.get());
    // The scale is read from the same pointer object that gave the position.
    return CursorPosition { at->x / scale, at->y / scale, static_cast<double>(at->x), static_cast<double>(at->y) };
}

// Example: "notes.pdf" (9 characters) at scale 1.5 with the cursor at (100,200) gives x 121, y
// 224, width (9*8+28)*1.5=150 and height 48. Labels clamp to 8..42 characters for the width. The
// offsets are added in 64 bits before narrowing.
platform::ChipGeometry chip_geometry(std::string_view label, double scale, int32_t x, int32_t y)
{
    double s = scale > 0 ? scale : 1.0;
    double characters = static_cast<double>(std::clamp<size_t>(character_count(label), 8, 42));
    return { static_cast<int32_t>(static_cast<int64_t>(x) + to_int(14 * s)),
        static_cast<int32_t>(static_cast<int64_t>(y) + to_int(16 * s)), to_int((characters * 8 + 28) * s),
        to_int(32 * s) };
}

std::string chip_text(const std::string& label)
{
    return label.empty() ? "File" : label;
}

void drag_follow_loop(const std::string& name, const std::string& url, double scale, uint64_t number)
{
    std::shared_ptr<platform::Pointer> pointer = platform::pointer();
    std::shared_ptr<platform::DragChips> chips = platform::drag_chips();
    // The real clock and sleep; the shared_ptrs keep the pointer and chips alive for the whole
    // loop.
    DragDevices devices { pointer.get(), chips.get(), [] { return std::chrono::steady_clock::now(); },
        [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); } };
    drag_follow_loop(name, url, scale, number, devices);
}

void drag_follow_loop(
    const std::string& name, const std::string& url, double scale, uint64_t number, const DragDevices& devices)
{
    // Without chips, the loop still reports positions but shows nothing.
    std::unique_ptr<platform::DragChip> chip = devices.chips ? devices.chips->create(chip_text(name), scale) : nullptr;
    // The 0.01 floor keeps the move division finite even for a zero scale.
    double divisor = std::max(scale, 0.01);
    auto start = devices.now();
    // Starting one second back makes the first pass report at once.
    auto last_report = start - 1s;
    bool shown = false;
    for (;;) {
        std::optional<platform::PointerState> at = devices.pointer ? devices.pointer->read() : std::nullopt;
        // An unreadable pointer counts as a released button.
        if (!at || !at->main_button)
            break;
        auto now = devices.now();
        // A drag held longer than 30 s ends as if the button were released.
        if (now - start >= 30s)
            break;
        // A superseded loop stops here.
        if (drag_counter().load() != number)
            break;
        if (chip) {
            // The second argument is true only for the chip's first placement.
            chip->move(chip_geometry(name, scale, at->x, at->y), !shown);
            shown = true;
        }
        if (now - last_report >= 48ms) {
            last_report = now;
            emit_moodle_msg(drag_record("file-drag-move", url, name, at->x / divisor, at->y / divisor, *at));
        }
        devices.sleep(8ms);
    }
    // The chip is destroyed before the end is reported.
    chip.reset();
    // A superseded loop reports no end, so only the newest drag's release reaches the page.
    if (drag_counter().load() != number)
        return;
    std::optional<platform::PointerState> at = devices.pointer ? devices.pointer->read() : std::nullopt;
    if (!at)
        return;
    // The end position uses the scale read now, not the scale passed in at the start.
    double end_scale = scale_of(devices.pointer);
    emit_moodle_msg(drag_record("file-drag-end", url, name, at->x / end_scale, at->y / end_scale, *at));
}

} // namespace tn::moodle
