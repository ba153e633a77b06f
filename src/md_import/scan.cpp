/*
 * Steps over each backslash escape as a unit, so an escaped character such as "\|" never matches
 * the needle.
 */
#include "src/md_import/scan.h"

namespace tn::md_import {

size_t find_unescaped(std::string_view text, std::string_view needle, size_t from)
{
    for (size_t i = from; i < text.size();) {
        if (is_escape_at(text, i)) {
            i += 2;
            continue;
        }
        if (text.substr(i, needle.size()) == needle)
            return i;
        ++i;
    }
    return std::string_view::npos;
}

} // namespace tn::md_import
