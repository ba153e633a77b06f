#pragma once

#include "records/result.h"

#include <string>
#include <vector>

namespace tn::cli {

// The `merge-note` command line through which git merges notes. Takes the
// process's whole argument list (program path first). Reports its own errors
// on standard error; an argument list the parser rejects ends the process
// with status 2.
Result<void> cli_main(const std::vector<std::string>& arguments);

} // namespace tn::cli
