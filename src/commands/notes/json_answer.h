#pragma once

// Record answers keep their declared member order, so they are sent as the
// text their record writer made rather than as a value (whose keys would be
// put in byte order).

#include "src/commands/registry.h"

#include <string>

namespace tn::commands {

inline Result<Reply> answer_json_text(std::string text)
{
    return Reply::json_text(std::move(text));
}

} // namespace tn::commands
