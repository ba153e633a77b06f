/*
 * Reads the compiled-in command catalogue JSON into CommandSpec records and serves lookups by
 * name. parse_catalogue walks the "commands" list through parse_entry, which reads each argument's
 * type text with parse_arg_type and parse_base; one bad entry fails the whole document.
 * catalogue() parses once on its first call and aborts if that fails. find_command builds a name
 * index over that vector once, holding pointers into it that stay valid because the vector is a
 * function-local static that is never changed afterwards.
 */
#include "src/commands/catalogue.h"

#include "records/json/reader.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace tn::commands {

extern const char* const kCatalogueJson; // generated from catalogue.json

namespace {

Result<ArgBase> parse_base(std::string_view text, std::string& record)
{
    static const std::unordered_map<std::string_view, ArgBase> bases {
        { "string", ArgBase::String },
        { "bool", ArgBase::Bool },
        { "i32", ArgBase::I32 },
        { "i64", ArgBase::I64 },
        { "u32", ArgBase::U32 },
        { "u64", ArgBase::U64 },
        { "f64", ArgBase::F64 },
        { "json", ArgBase::Json },
    };
    // The length check refuses a bare "record:" with no name, which then falls to the table lookup
    // and is reported unknown; for "record:Rect" the record name becomes "Rect".
    if (text.starts_with("record:") && text.size() > 7) {
        record = std::string(text.substr(7));
        return ArgBase::Record;
    }
    if (auto it = bases.find(text); it != bases.end())
        return it->second;
    return Error("unknown argument type \"" + std::string(text) + "\"");
}

Result<std::string> string_member(const json::Value& entry, std::string_view key)
{
    const json::Value* value = entry.find(key);
    // A missing key and a key holding another JSON type give the same error.
    if (!value || !value->is_string())
        return Error("catalogue entry without text \"" + std::string(key) + "\"");
    return value->as_string();
}

Result<CommandSpec> parse_entry(const json::Value& entry)
{
    CommandSpec spec;
    spec.name = TRY(string_member(entry, "name"));
    std::string kind = TRY(string_member(entry, "kind"));
    if (kind != "sync" && kind != "async")
        return Error("command " + spec.name + ": kind must be sync or async");
    spec.kind = kind == "sync" ? CommandKind::Sync : CommandKind::Async;
    // owner, answer and body are optional; a non-text value is ignored rather than refused,
    // leaving the default.
    if (const json::Value* owner = entry.find("owner"); owner && owner->is_string())
        spec.owner = owner->as_string();
    if (const json::Value* answer = entry.find("answer"); answer && answer->is_string())
        spec.answer = answer->as_string();
    // Any body text other than "bytes" leaves bytes_body false.
    if (const json::Value* body = entry.find("body"); body && body->is_string())
        spec.bytes_body = body->as_string() == "bytes";
    if (const json::Value* injected = entry.find("injected"); injected && injected->is_array()) {
        for (const json::Value& item : injected->as_array()) {
            // A non-text item becomes an empty name and so lands in the unknown-parameter error
            // below.
            std::string name = item.is_string() ? item.as_string() : "";
            if (name == "app")
                spec.injected.push_back(Injected::App);
            else if (name == "state")
                spec.injected.push_back(Injected::State);
            else if (name == "pending_open")
                spec.injected.push_back(Injected::PendingOpen);
            else
                return Error("command " + spec.name + ": unknown injected parameter");
        }
    }
    if (const json::Value* args = entry.find("args"); args && args->is_array()) {
        for (const json::Value& arg : args->as_array()) {
            ArgSpec arg_spec;
            arg_spec.key = TRY(string_member(arg, "key"));
            std::string type = TRY(string_member(arg, "type"));
            // parse_arg_type's own text is wrapped with the command and the key, so the abort
            // message points at the entry.
            auto parsed = parse_arg_type(type);
            if (!parsed)
                return Error("command " + spec.name + ", key " + arg_spec.key + ": " + parsed.error().text());
            arg_spec.type = parsed.release_value();
            spec.args.push_back(std::move(arg_spec));
        }
    }
    return spec;
}

} // namespace

Result<ArgType> parse_arg_type(std::string_view text)
{
    ArgType type;
    // The suffixes are stripped in a fixed order, "?" first and then "[]", so "string[]?" is an
    // optional list of strings, while "string?[]" keeps "?" in the base and is refused as an
    // unknown type.
    if (text.ends_with("?")) {
        type.optional = true;
        text.remove_suffix(1);
    }
    if (text.ends_with("[]")) {
        type.list = true;
        text.remove_suffix(2);
    }
    type.base = TRY(parse_base(text, type.record));
    return type;
}

Result<std::vector<CommandSpec>> parse_catalogue(std::string_view json_text)
{
    json::Value document = TRY(json::parse(json_text));
    const json::Value* commands = document.find("commands");
    if (!commands || !commands->is_array())
        return Error("the catalogue has no \"commands\" list");
    std::vector<CommandSpec> specs;
    // TRY returns on the first bad entry, so a partial list is never returned.
    for (const json::Value& entry : commands->as_array())
        specs.push_back(TRY(parse_entry(entry)));
    return specs;
}

const std::vector<CommandSpec>& catalogue()
{
    static const std::vector<CommandSpec> specs = [] {
        auto parsed = parse_catalogue(kCatalogueJson);
        if (!parsed) {
            std::fprintf(stderr, "the built-in command catalogue is broken: %s\n", parsed.error().text().c_str());
            std::abort();
        }
        return parsed.release_value();
    }();
    return specs;
}

const CommandSpec* find_command(std::string_view name)
{
    static const std::unordered_map<std::string_view, const CommandSpec*> index = [] {
        std::unordered_map<std::string_view, const CommandSpec*> map;
        // If two entries share a name, emplace keeps the first one.
        for (const CommandSpec& spec : catalogue())
            map.emplace(spec.name, &spec);
        return map;
    }();
    auto it = index.find(name);
    // An unknown name gives nullptr, which the dispatcher treats as not found.
    return it == index.end() ? nullptr : it->second;
}

} // namespace tn::commands
