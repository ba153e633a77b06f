#pragma once

// ASCII letter case, as the pages' addresses, file names and keys compare.

#include <string>

namespace tn::chat_model {

inline std::string lower_ascii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace tn::chat_model
