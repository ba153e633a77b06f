// Build step: checks a Moodle site file before it is compiled in.

#include "src/moodle/site_config.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    // Exit status 2 is a usage error, 1 an unreadable file or a broken rule, and 0 a good file.
    if (argc != 2) {
        std::fputs("usage: tn-moodle-site-check <site.json>\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // When the file cannot be opened, the stream is failed and a "cannot read" error replaces
    // parsing.
    auto site = in ? tn::moodle::read_site_config(text.str())
                   : tn::Result<tn::moodle::MoodleSiteConfig>(tn::Error(std::string("cannot read ") + argv[1]));
    if (!site) {
        std::fprintf(stderr, "moodle site configuration: %s\n", site.error().text().c_str());
        return 1;
    }
    return 0;
}
