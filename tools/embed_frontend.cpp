// tn-embed-frontend: turns the built front-end folder into a C++ source that
// defines tn::config::embedded_frontend() (every file Brotli-compressed and
// keyed by its absolute path, plus the policy hashes of the scripts), or turns
// one file into a function answering its bytes.
//
//   tn-embed-frontend --dist <folder> --out <file.cpp> [--depfile <file.d>] [--quality <0-11>]
//   tn-embed-frontend --blob <file> --name <ns::function> --out <file.cpp> [--include <header>] [--depfile <file.d>]
//
// The bytes are written as string literals, which compilers read far faster
// than brace lists of numbers.

#include "config/asset_codec.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string dist;
    std::string blob;
    std::string name;
    std::string include;
    std::string out;
    std::string depfile;
    int quality = 9;
};

struct Asset {
    std::string path; // "/assets/x.js"
    fs::path file;
    std::string bytes;
    size_t size = 0; // uncompressed
    std::string compressed;
    std::string hash_source; // only for scripts
};

[[noreturn]] void fail(const std::string& text)
{
    std::cerr << "tn-embed-frontend: " << text << "\n";
    std::exit(1);
}

Options parse_options(int argc, char** argv)
{
    Options options;
    std::map<std::string, std::string*> texts = {
        { "--dist", &options.dist },
        { "--blob", &options.blob },
        { "--name", &options.name },
        { "--include", &options.include },
        { "--out", &options.out },
        { "--depfile", &options.depfile },
    };
    for (int i = 1; i < argc; ++i) {
        std::string key = argv[i];
        if (i + 1 >= argc)
            fail("missing value after " + key);
        std::string value = argv[++i];
        if (key == "--quality") {
            char* end = nullptr;
            long quality = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || quality < 0 || quality > 11)
                fail("--quality takes a number from 0 to 11");
            options.quality = static_cast<int>(quality);
        } else if (auto it = texts.find(key); it != texts.end()) {
            *it->second = value;
        } else {
            fail("unknown option " + key);
        }
    }
    if (options.out.empty())
        fail("--out is required");
    if (options.dist.empty() == options.blob.empty())
        fail("give exactly one of --dist and --blob");
    if (!options.blob.empty() && options.name.empty())
        fail("--blob needs --name");
    return options;
}

bool try_read_file(const fs::path& file, std::string& bytes)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return false;
    bytes = text.str();
    return true;
}

std::string read_file(const fs::path& file)
{
    std::string bytes;
    if (!try_read_file(file, bytes))
        fail("cannot read " + file.string());
    return bytes;
}

void write_file(const fs::path& file, const std::string& text)
{
    fs::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out)
            fail("cannot write " + temporary.string());
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error)
        fail("cannot write " + file.string() + ": " + error.message());
}

// A C++ string literal body. Octal escapes always take three digits, so a
// following digit never joins the escape; '?' is escaped against trigraphs.
// Long data is broken into one literal per line (adjacent literals join).
void append_literal(std::string& out, std::string_view bytes, const char* indent, size_t line_width = 120)
{
    size_t column = 0;
    out += indent;
    out += '"';
    for (unsigned char c : bytes) {
        if (line_width != 0 && column >= line_width) {
            out += "\"\n";
            out += indent;
            out += '"';
            column = 0;
        }
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
            column += 1;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
            column += 4;
        }
    }
    out += '"';
}

std::string literal(std::string_view bytes)
{
    std::string out;
    append_literal(out, bytes, "", 0);
    return out;
}

// Make-style depfile naming every input and every folder, so that adding or
// removing a file also reruns the generator.
void write_depfile(const std::string& depfile, const std::string& out, const std::vector<fs::path>& inputs)
{
    auto escape = [](const std::string& path) {
        std::string text;
        for (char c : path) {
            if (c == ' ' || c == '#' || c == '\\')
                text += '\\';
            if (c == '$')
                text += '$';
            text += c;
        }
        return text;
    };
    std::string text = escape(out) + ":";
    for (const fs::path& input : inputs)
        text += " \\\n  " + escape(fs::absolute(input).lexically_normal().string());
    text += "\n";
    write_file(depfile, text);
}

bool is_script(std::string_view path)
{
    auto ends_with = [&](std::string_view suffix) {
        return path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
    };
    return ends_with(".js") || ends_with(".mjs");
}

std::vector<Asset> collect_assets(const fs::path& dist, std::vector<fs::path>& inputs)
{
    std::error_code error;
    if (!fs::is_directory(dist, error))
        fail(dist.string() + " is not a folder; build the front end first");
    inputs.push_back(dist);

    std::vector<Asset> assets;
    fs::recursive_directory_iterator it(dist, fs::directory_options::none, error);
    if (error)
        fail("cannot list " + dist.string() + ": " + error.message());
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            fail("cannot list " + dist.string() + ": " + error.message());
        const fs::directory_entry& entry = *it;
        if (entry.is_directory()) {
            inputs.push_back(entry.path());
            continue;
        }
        if (!entry.is_regular_file())
            continue;
        Asset asset;
        asset.path = "/" + entry.path().lexically_relative(dist).generic_string();
        // No URL of the page could name such a file, and the depfile could not list it.
        if (std::any_of(asset.path.begin(), asset.path.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
            fail("file name with a control character in " + dist.string() + ": " + literal(asset.path));
        asset.file = entry.path();
        inputs.push_back(entry.path());
        assets.push_back(std::move(asset));
    }
    if (error)
        fail("cannot list " + dist.string() + ": " + error.message());

    std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.path < b.path; });
    if (std::none_of(assets.begin(), assets.end(), [](const Asset& a) { return a.path == "/index.html"; }))
        fail("no index.html in " + dist.string() + "; build the front end first");
    return assets;
}

// Brotli at high quality is the slow part of the build; files are independent.
void compress_all(std::vector<Asset>& assets, int quality)
{
    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };
    std::string failure;
    auto report = [&](std::string text) {
        if (!failed.exchange(true))
            failure = std::move(text);
    };
    auto work = [&] {
        for (size_t i = next++; i < assets.size() && !failed; i = next++) {
            Asset& asset = assets[i];
            if (!try_read_file(asset.file, asset.bytes))
                return report("cannot read " + asset.file.string());
            asset.size = asset.bytes.size();
            tn::Result<std::string> compressed = tn::config::brotli_compress(asset.bytes, quality);
            if (compressed.is_error())
                return report(asset.path + ": " + compressed.error().text());
            asset.compressed = compressed.release_value();
            if (is_script(asset.path))
                asset.hash_source = tn::config::script_hash_source(asset.bytes);
            asset.bytes.clear();
            asset.bytes.shrink_to_fit();
        }
    };
    unsigned count = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < count; ++i)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();
    if (failed)
        fail(failure);
}

std::string frontend_source(const std::vector<Asset>& assets, const std::string& dist)
{
    std::string out;
    // Names go into comments in their escaped form: a trailing backslash or a
    // line break in a file name must not reach the code around them.
    out += "// Generated by tn-embed-frontend from " + literal(dist) + ". Do not edit.\n";
    out += "#include \"config/embedded_frontend.h\"\n\n";
    out += "namespace tn::config {\n\nnamespace {\n\n";
    for (size_t i = 0; i < assets.size(); ++i) {
        out += "// " + literal(assets[i].path) + "\n";
        out += "constexpr char kData" + std::to_string(i) + "[] =\n";
        append_literal(out, assets[i].compressed, "    ");
        out += ";\n\n";
    }

    out += "constexpr EmbeddedAsset kAssets[] = {\n";
    for (size_t i = 0; i < assets.size(); ++i) {
        std::string data = "kData" + std::to_string(i);
        out += "    { " + literal(assets[i].path) + ", std::string_view(" + data + ", sizeof(" + data + ") - 1), "
            + std::to_string(assets[i].size) + "u },\n";
    }
    out += "};\n\n";

    std::vector<std::string> hashes;
    for (const Asset& asset : assets) {
        if (!asset.hash_source.empty())
            hashes.push_back(asset.hash_source);
    }
    std::string hash_list = "std::span<const std::string_view>()";
    if (!hashes.empty()) {
        out += "constexpr std::string_view kScriptHashes[] = {\n";
        for (const std::string& hash : hashes)
            out += "    " + literal(hash) + ",\n";
        out += "};\n\n";
        hash_list = "kScriptHashes";
    }

    // Neither page carries an inline script; the lists exist so that the
    // policy served with each page has a place for them.
    out += "constexpr PageScriptHashes kInlineHashes[] = {\n";
    out += "    { \"/index.html\", std::span<const std::string_view>() },\n";
    out += "    { \"/print.html\", std::span<const std::string_view>() },\n";
    out += "};\n\n";

    out += "constexpr EmbeddedFrontend kFrontend { kAssets, " + hash_list + ", kInlineHashes };\n\n";
    out += "} // namespace\n\n";
    out += "const EmbeddedFrontend& embedded_frontend()\n{\n    return kFrontend;\n}\n\n";
    out += "} // namespace tn::config\n";
    return out;
}

std::string blob_source(const std::string& bytes, const Options& options)
{
    std::vector<std::string> parts;
    std::string_view name = options.name;
    for (size_t start = 0;;) {
        size_t colons = name.find("::", start);
        parts.emplace_back(
            name.substr(start, colons == std::string_view::npos ? std::string_view::npos : colons - start));
        if (colons == std::string_view::npos)
            break;
        start = colons + 2;
    }
    for (const std::string& part : parts) {
        if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
            }))
            fail("--name must be a qualified C++ name");
    }
    std::string function = parts.back();
    parts.pop_back();
    std::string space;
    for (const std::string& part : parts)
        space += (space.empty() ? "" : "::") + part;

    std::string out;
    out += "// Generated by tn-embed-frontend from " + literal(options.blob) + ". Do not edit.\n";
    if (!options.include.empty())
        out += "#include \"" + options.include + "\"\n";
    out += "#include <string_view>\n\n";
    if (!space.empty())
        out += "namespace " + space + " {\n\n";
    out += "namespace {\n\nconstexpr char kBytes[] =\n";
    append_literal(out, bytes, "    ");
    out += ";\n\n} // namespace\n\n";
    out += "std::string_view " + function + "()\n{\n    return std::string_view(kBytes, sizeof(kBytes) - 1);\n}\n";
    if (!space.empty())
        out += "\n} // namespace " + space + "\n";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    Options options = parse_options(argc, argv);
    std::vector<fs::path> inputs;
    std::string source;
    if (!options.blob.empty()) {
        inputs.push_back(options.blob);
        source = blob_source(read_file(options.blob), options);
    } else {
        std::vector<Asset> assets = collect_assets(options.dist, inputs);
        compress_all(assets, options.quality);
        source = frontend_source(assets, options.dist);
    }
    write_file(options.out, source);
    if (!options.depfile.empty())
        write_depfile(options.depfile, options.out, inputs);
    return 0;
}
