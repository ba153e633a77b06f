// The print server's request reader and responder: the bytes a connection
// sends, cut at the blank line as the server cuts them, against a job with a
// bundle, a token and one medium of its own beside one of another note.

#include "fuzz_support.h"
#include "src/media/media_registry.h"
#include "src/render_export/print_server.h"

#include <cstdlib>

namespace {

const tn::render_export::PrintSite& site()
{
    using namespace tn;
    static const render_export::PrintSite prepared = [] {
        (void)fuzzing::work_folder();
        fuzzing::write_file("bundle/print.html", "<p>page</p>");
        fuzzing::write_file("bundle/assets/page.js", "run()");
        fuzzing::write_file("outside.txt", "outside");
        auto own = media::store_media_bytes("0123456789", "png");
        if (!own || !media::store_media_bytes("another note", "png"))
            std::abort();
        return render_export::PrintSite { fuzzing::work_folder() / "bundle", "{\"job\":1}",
            "0123456789abcdef0123456789abcdef", { own->key } };
    }();
    return prepared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tn;
    std::string_view input = fuzzing::as_text(data, size);
    std::string_view head = input.substr(0, input.find("\r\n\r\n"));
    auto answer = render_export::answer_print_request(head, site());
    if (!answer)
        return 0;
    // Nothing is ever served without the token at the start of the path.
    bool served = answer->status.starts_with("200") || answer->status.starts_with("206");
    size_t line_end = head.find("\r\n");
    std::string_view request_line = head.substr(0, line_end);
    if (served && request_line.find(" /" + site().token + "/") == std::string_view::npos)
        std::abort();
    if (served && answer->body == "outside")
        std::abort();
    return 0;
}
