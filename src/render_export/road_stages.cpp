/*
 * Keeps the stage timings of the last print job in one global guarded by a mutex, and counts how
 * many jobs were recorded; readers get a copy under the same lock. The environment switch is read
 * once. describe_road_stages turns one record into a single line of name and value pairs, each
 * value with one decimal.
 */
#include "src/render_export/road_stages.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tn::render_export {

namespace {

std::mutex g_mutex;
RecordedStages g_recorded;

} // namespace

bool road_stages_wanted()
{
    // This is a function-local static, so the environment is read on the first call only and a
    // later change to the variable has no effect.
    static const bool wanted = [] {
        const char* value = std::getenv("TESSARINE_ROAD_STAGES");
        // Unset, empty and "0" all mean off; any other value, even "no", turns the record on.
        return value && *value && std::string(value) != "0";
    }();
    return wanted;
}

RecordedStages last_road_stages()
{
    std::scoped_lock lock(g_mutex);
    // The copy is taken under the lock, so a job that records at the same time cannot leave the
    // caller with half of two records.
    return g_recorded;
}

void record_road_stages(const RoadStages& stages)
{
    std::scoped_lock lock(g_mutex);
    g_recorded.stages = stages;
    ++g_recorded.count;
}

std::string describe_road_stages(const RoadStages& stages)
{
    std::string line = stages.new_browser ? "browser new" : "browser kept";
    auto add = [&line](const char* name, double value) {
        char text[64];
        // Byte counts go through %.1f as well, so 2048 printed bytes read " printed_bytes 2048.0".
        std::snprintf(text, sizeof text, " %s %.1f", name, value);
        line += text;
    };
    add("prepare", stages.prepare.count());
    add("serve", stages.serve.count());
    add("launch", stages.launch.count());
    add("tab", stages.tab.count());
    add("navigate", stages.navigate.count());
    add("ready", stages.ready.count());
    add("positions", stages.positions.count());
    add("print", stages.print.count());
    add("decode", stages.decode.count());
    add("stamp", stages.stamp.count());
    add("close", stages.close.count());
    add("write", stages.write.count());
    add("finish", stages.finish.count());
    add("printed_bytes", static_cast<double>(stages.printed_bytes));
    add("written_bytes", static_cast<double>(stages.written_bytes));
    add("page_loaded", stages.page_loaded);
    add("page_fetched", stages.page_fetched);
    add("page_ready", stages.page_ready);
    return line;
}

} // namespace tn::render_export
