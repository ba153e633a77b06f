/*
 * Turns a rectangle of a note's canvas into PNG files and a JSON map in the cache's "chat" folder.
 * render_note_area_blocking reads the objects, gathers their media once with media_of, asks
 * plan_area_shots for the shots, then draws each shot through the browser road or the built-in
 * renderer and writes it. All files of one call share the prefix from file_prefix, and map_file
 * lists every written shot with its canvas rectangle and pixel size. The browser flag lives across
 * the loop, so one browser failure sends every later shot of the call to the built-in renderer.
 */
#include "src/render_export/area_shots.h"

#include "records/json/writer.h"
#include "records/note/canvas_object.h"
#include "records/text/base64.h"
#include "records/unique_fd.h"
#include "src/atomic/file_error.h"
#include "src/export/area_render.h"
#include "src/media/media_store.h"
#include "src/render_export/export_jobs.h"
#include "src/state/folders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>

namespace tn::render_export {

namespace fs = std::filesystem;

namespace {

// Largest output side, in pixels, aimed for by a single shot; the one-shot test and the tile count
// both use it.
constexpr double kMaxSide = 2048;
// Used when the arguments carry no dpi; 175 / 96 gives a scale of about 1.82.
constexpr double kDefaultDpi = 175;
// Floor of the tiling loop: once the scale is down to this, the grid is taken even with 7 or more
// tiles.
constexpr double kLeastScale = 0.75;

std::string os_error_text(int error_number)
{
    return atomic::FileError::os(error_number).message();
}

// The pictures and the map file are plain files of their own; a failure
// answers the system's text.
Result<void> write_whole_file(const fs::path& path, std::string_view bytes)
{
    // A new picture is created with mode 0600, owner only; O_TRUNC replaces what is already at the
    // path, such as the file the browser wrote.
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!file)
        return Error(os_error_text(errno));
    // write may take fewer bytes than asked, so the loop advances by what was written and retries
    // an interrupted call.
    for (size_t done = 0; done < bytes.size();) {
        ssize_t wrote = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return Error(os_error_text(errno));
        done += static_cast<size_t>(wrote);
    }
    // A failing close is reported too, so no picture is listed after a close that failed.
    if (int error = file.close())
        return Error(os_error_text(error));
    return {};
}

// Nothing when the file cannot be opened or a read fails; an empty file gives an empty string.
std::optional<std::string> read_whole_file(const fs::path& path)
{
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

// Four bytes from `at`, most significant first; the caller makes sure at + 4 is within the bytes.
// In a PNG, offsets 16 and 20 hold the header's width and height.
uint32_t big_endian_32(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Media of the image and PDF objects, each key read once; a key that does
// not read is left out, so that a later object with it tries again.
exporting::MediaBytes media_of(const std::vector<note::CanvasObject>& objects)
{
    exporting::MediaBytes media;
    for (const note::CanvasObject& object : objects) {
        const std::string* key = nullptr;
        if (auto* image = std::get_if<note::ImageObject>(&object))
            key = &image->media;
        else if (auto* pdf = std::get_if<note::PdfObject>(&object))
            key = &pdf->media;
        if (!key || media.contains(*key))
            continue;
        // A read that fails adds nothing and is not an error, so the renderers get no bytes for
        // that key.
        if (auto bytes = media::read_media_range(*key, 0, media::kToEnd))
            media.emplace(*key, bytes.release_value());
    }
    return media;
}

// Milliseconds since the epoch plus a process-wide atomic counter, so two calls in the same
// millisecond still get different names, such as "analyze-<ms>-0" and "analyze-<ms>-1".
std::string file_prefix()
{
    static std::atomic<uint64_t> counter { 0 };
    auto now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return "analyze-" + std::to_string(now.count()) + "-" + std::to_string(counter.fetch_add(1));
}

// A plan of one shot gives "<prefix>.png"; otherwise index 0 is the overview and tiles keep their
// plan index, so the first tile is "<prefix>-tile1.png".
std::string picture_name(const std::string& prefix, size_t index, size_t count, bool overview)
{
    if (count == 1)
        return prefix + ".png";
    return overview ? prefix + "-overview.png" : prefix + "-tile" + std::to_string(index) + ".png";
}

json::Value map_file(const app::RenderAreaArgs& args, const std::vector<app::AreaShot>& shots)
{
    // Keys in byte order throughout.
    json::Object area;
    area.set("h", json::Value(args.h));
    area.set("w", json::Value(args.w));
    area.set("x", json::Value(args.x));
    area.set("y", json::Value(args.y));
    json::Array listed;
    for (const app::AreaShot& shot : shots) {
        json::Object entry;
        // Only the file name is stored, so the map is read beside the pictures.
        entry.set("file", json::Value(fs::path(shot.path).filename().string()));
        entry.set("h", json::Value(shot.h));
        entry.set("overview", json::Value(shot.overview));
        entry.set("px_h", json::Value(uint64_t(shot.px_h)));
        entry.set("px_w", json::Value(uint64_t(shot.px_w)));
        entry.set("w", json::Value(shot.w));
        entry.set("x", json::Value(shot.x));
        entry.set("y", json::Value(shot.y));
        listed.emplace_back(std::move(entry));
    }
    json::Object map;
    // Example: a shot with x = 100, w = 400 and px_w = 800 maps pixel column 200 to note x = 100 +
    // 200 * 400 / 800 = 200.
    map.set("about", json::Value("Pixel (px, py) of a shot is note point (x + px * w / px_w, y + py * h / px_h)."));
    map.set("area", json::Value(std::move(area)));
    map.set("note", args.note_key ? json::Value(*args.note_key) : json::Value(nullptr));
    map.set("shots", json::Value(std::move(listed)));
    map.set("version", json::Value(uint64_t(1)));
    return json::Value(std::move(map));
}

} // namespace

std::vector<PlannedShot> plan_area_shots(double x, double y, double w, double h, double scale)
{
    // Example at scale 1.82 for w = 4000, h = 2000: 7280 > 2048 and fit = 0.512, so tiling starts
    // at 4 x 2 = 8 tiles; two lowerings give s ≈ 1.48 and 3 x 2 = 6 tiles, so the plan is an
    // overview at 0.512 plus six 1333 x 1000 tiles at 1.48.
    double longest = std::max(w, h);
    if (longest * scale <= kMaxSide)
        return { PlannedShot { x, y, w, h, scale, false } };
    double fit = kMaxSide / longest;
    // When shrinking to fit still leaves at least 1.25 output pixels per canvas pixel, one picture
    // at the fit scale is chosen over tiles, even though it is below the asked scale.
    if (fit >= 1.25)
        return { PlannedShot { x, y, w, h, fit, false } };

    double s = scale;
    double cols = 1, rows = 1;
    for (;;) {
        cols = std::max(1.0, std::ceil(w * s / kMaxSide));
        rows = std::max(1.0, std::ceil(h * s / kMaxSide));
        // The scale is tested after the grid is counted, so the last grid may use a scale just
        // under 0.75, and a large enough area still ends with 7 or more tiles.
        if (cols * rows < 7 || s <= kLeastScale)
            break;
        s *= 0.9;
    }
    std::vector<PlannedShot> shots { PlannedShot { x, y, w, h, fit, true } };
    double tile_w = w / cols, tile_h = h / rows;
    // Caps the tile scale at what fits the longer tile side into kMaxSide.
    double tile_scale = std::min(s, kMaxSide / std::max(tile_w, tile_h));
    for (double row = 0; row < rows; ++row)
        for (double col = 0; col < cols; ++col)
            shots.push_back(PlannedShot { x + col * tile_w, y + row * tile_h, tile_w, tile_h, tile_scale, false });
    return shots;
}

Result<app::AreaRenderResult> render_note_area_blocking(const app::RenderAreaArgs& args)
{
    // Objects that do not read are dropped without an error.
    std::vector<note::CanvasObject> objects;
    for (const json::Value& value : args.objects)
        if (auto object = note::read_canvas_object(value))
            objects.push_back(object.release_value());
    exporting::MediaBytes media = media_of(objects);

    // The dpi over 96 gives the scale: 175 gives about 1.82, 400 about 4.17.
    double dpi = std::clamp(args.dpi.value_or(kDefaultDpi), 72.0, 400.0);
    std::vector<PlannedShot> plan = plan_area_shots(args.x, args.y, args.w, args.h, dpi / 96);

    fs::path folder = state::cache_dir("chat");
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return Error(os_error_text(error.value()));
    std::string prefix = file_prefix();

    app::AreaRenderResult result;
    bool browser = true;
    for (size_t index = 0; index < plan.size(); ++index) {
        const PlannedShot& shot = plan[index];
        fs::path path = folder / picture_name(prefix, index, plan.size(), shot.overview);
        std::string png;
        uint32_t width = 0, height = 0;
        if (browser) {
            // The browser takes a dpi rather than a scale and writes the picture to `path` itself,
            // so it is read back from there.
            auto drawn = render_area_via_browser(objects, shot.x, shot.y, shot.w, shot.h, shot.scale * 96, path);
            if (drawn.is_error()) {
                std::fprintf(stderr, "area render: %s; using the built-in renderer\n", drawn.error().text().c_str());
            } else if (auto bytes = read_whole_file(path);
                       bytes && bytes->size() >= 24 && bytes->compare(0, 4, "\x89PNG") == 0) {
                // Reached only for at least 24 bytes starting with the PNG signature's first four
                // bytes; other content leaves png empty and falls to the built-in renderer without
                // a message.
                width = big_endian_32(*bytes, 16);
                height = big_endian_32(*bytes, 20);
                png = std::move(*bytes);
            }
        }
        if (png.empty()) {
            // With engine_only the call fails here instead of drawing with the built-in renderer.
            if (args.engine_only.value_or(false))
                return Error("The page renderer is not available.");
            auto picture
                = TRY(exporting::render_area_native(objects, media, shot.x, shot.y, shot.w, shot.h, shot.scale));
            // Once the browser has failed, the rest of this call draws without it.
            browser = false;
            png = std::move(picture.png);
            width = picture.width;
            height = picture.height;
        }
        // Written from png on both roads, so a browser picture is rewritten with its own bytes.
        TRY(write_whole_file(path, png));
        // Only the first shot, the single picture or the overview, carries its PNG inline as
        // base64; the others carry an empty string.
        result.shots.push_back(app::AreaShot { path.string(), index == 0 ? text::base64_encode(png) : std::string(),
            shot.x, shot.y, shot.w, shot.h, width, height, shot.overview });
    }

    fs::path map_path = folder / (prefix + ".map.json");
    // Written after all pictures; if it fails, the pictures already written stay in the folder.
    TRY(write_whole_file(map_path, json::write_pretty(map_file(args, result.shots))));
    result.map_path = map_path.string();
    return result;
}

} // namespace tn::render_export
