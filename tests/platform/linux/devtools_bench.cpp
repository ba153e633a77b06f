// tn-devtools-bench: what the DevTools bridge costs on a real WebKitGTK view
// (run under Xvfb). Prints the median milliseconds of a page_eval carrying
// the composer library, and the seconds to hand a 20 MiB PDF to a file input.

#include "platform/linux/webkit_window.h"
#include "records/text/base64.h"
#include "src/chat_model/bridge.h"
#include "src/chat_model/page_scripts.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

using namespace tn;
using Clock = std::chrono::steady_clock;

// Returns 1 with a message on stderr if the page does not load, a page_eval fails, or the file
// does not arrive whole. Otherwise it prints both timings and returns 0.
int main()
{
    testing::TempFolder folder;
    std::filesystem::path staging = folder.path() / "cache";
    std::filesystem::create_directories(staging / "chat");
    // The window is given the staging folder. The PDF below is written under staging/chat so that
    // the file input accepts it.
    testing::WebKitWindow window(staging);

    bool loaded = false;
    platform::ChildViewSpec spec;
    spec.label = "bench";
    spec.address = "data:text/html;base64,"
        + text::base64_encode("<textarea id=prompt-textarea style='width:300px;height:60px'></textarea>"
                              "<p>A page with a few words on it.</p><input type=file id=f>");
    spec.profile_folder = folder.path() / "profile";
    spec.rect = { 0, 0, 800, 600 };
    spec.on_load = [&](platform::LoadPhase phase, const std::string&) {
        // Once a Finished phase has been seen, loaded stays true, whatever phase comes later.
        loaded = loaded || phase == platform::LoadPhase::Finished;
    };
    // Because of the short-circuit, the program waits for the load only if the view was created.
    if (!platform::child_webviews()->create(spec) || !window.wait_until([&] { return loaded; })) {
        std::fputs("the bench page did not load\n", stderr);
        return 1;
    }
    chat_model::WebView view = *chat_model::find_webview("bench");

    std::string script
        = "(() => { " + std::string(chat_model::composer_library()) + " return owCount(['few words']); })()";
    std::vector<double> times;
    // 60 runs. After the sort, times[30] is the upper of the two middle values, and that is what
    // is printed as the median.
    for (int i = 0; i < 60; ++i) {
        auto start = Clock::now();
        // The clock wraps window.run, so each time includes the round trip through the window's
        // event loop as well as the page's work.
        auto value = window.run([&] { return chat_model::page_eval(view, script); });
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!value) {
            std::fprintf(stderr, "page_eval failed: %s\n", value.error().text().c_str());
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("page_eval with the composer library (%zu bytes of script): median %.2f ms over %zu runs\n",
        script.size(), times[times.size() / 2], times.size());

    std::filesystem::path pdf = staging / "chat" / "large.pdf";
    {
        std::ofstream out(pdf, std::ios::binary);
        // A 1 << 20 byte block written 20 times makes 20 MiB. The enclosing braces close the
        // stream, flushing the file before it is handed to the page.
        std::string block(1 << 20, 'x');
        for (int i = 0; i < 20; ++i)
            out << block;
    }
    auto start = Clock::now();
    auto set = window.run(
        [&] { return chat_model::set_file_input_files(view, { pdf.string() }, "document.getElementById('f')"); });
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    auto size = window.run([&] { return chat_model::page_eval(view, "document.getElementById('f').files[0].size"); });
    // All three must hold: the call succeeded, it reported true, and the page sees exactly 20 ×
    // 1048576 = 20971520 bytes.
    if (!set || !set.value() || !size || !size->is_number() || size->as_number() != 20.0 * (1 << 20)) {
        std::fputs("the 20 MiB file did not arrive\n", stderr);
        return 1;
    }
    std::printf("handing a 20 MiB PDF to a file input: %.2f s\n", seconds);
    return 0;
}
