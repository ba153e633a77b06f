#pragma once

// The command list, declared once in catalogue.json and compiled in. The
// dispatcher reads every argument by the types given here, and the front
// end's `api` is checked against the same file.

#include "records/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace tn::commands {

enum class CommandKind { Sync, Async };
enum class Injected { App, State, PendingOpen };
enum class ArgBase { String, Bool, I32, I64, U32, U64, F64, Json, Record };

struct ArgType {
    ArgBase base = ArgBase::Json;
    std::string record; // record name when base is Record
    bool list = false;
    bool optional = false;
};

struct ArgSpec {
    std::string key;
    ArgType type;
};

struct CommandSpec {
    std::string name;
    CommandKind kind = CommandKind::Sync;
    std::string owner;
    std::vector<Injected> injected;
    std::vector<ArgSpec> args;
    std::string answer;
    bool bytes_body = false;
};

// Parses a type such as "u32", "string[]?" or "record:Rect?".
Result<ArgType> parse_arg_type(std::string_view text);

// Parses a catalogue document; used for the compiled-in one and by tests.
Result<std::vector<CommandSpec>> parse_catalogue(std::string_view json_text);

// The compiled-in catalogue, parsed once. A broken catalogue is a build
// fault, so it aborts with the parser's text.
const std::vector<CommandSpec>& catalogue();
const CommandSpec* find_command(std::string_view name);

} // namespace tn::commands
