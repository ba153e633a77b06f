/*
 * Builds the pages' content security policy from the origin constants, the GIF media hosts and the
 * update server, and rewrites a policy per page to add script hash sources. The private helpers
 * read a policy as directives separated by ";" and a directive as a name followed by sources
 * separated by single spaces; policy_with_script_hashes uses them to find the first script-src and
 * to skip sources already present.
 */
#include "config/content_policy.h"

#include "config/origins.h"
#include "config/update_server.h"

#include <array>
#include <vector>

namespace tn::config {

namespace {

constexpr std::array<std::string_view, 10> kGifMediaOrigins = {
    "https://static.klipy.com",
    "https://media.tenor.com",
    "https://i.imgur.com",
    "https://media.giphy.com",
    "https://media0.giphy.com",
    "https://media1.giphy.com",
    "https://media2.giphy.com",
    "https://media3.giphy.com",
    "https://media4.giphy.com",
    "https://i.giphy.com",
};

// Each ";"-separated piece is trimmed of spaces, and empty pieces, from "a;;b" or a trailing ";",
// are dropped; the loop ends when no ";" remains.
std::vector<std::string_view> split_directives(std::string_view policy)
{
    std::vector<std::string_view> directives;
    size_t start = 0;
    while (start <= policy.size()) {
        size_t end = policy.find(';', start);
        std::string_view directive
            = policy.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!directive.empty() && directive.front() == ' ')
            directive.remove_prefix(1);
        while (!directive.empty() && directive.back() == ' ')
            directive.remove_suffix(1);
        if (!directive.empty())
            directives.push_back(directive);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return directives;
}

std::string_view directive_name(std::string_view directive)
{
    return directive.substr(0, directive.find(' '));
}

// Tokens start after the first space, so the directive's name never matches a source; this also
// works on the accumulated `added` string, whose leading space makes its first entry a token.
bool has_source(std::string_view directive, std::string_view source)
{
    size_t start = directive.find(' ');
    while (start != std::string_view::npos) {
        size_t end = directive.find(' ', start + 1);
        std::string_view token
            = directive.substr(start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1);
        if (token == source)
            return true;
        start = end;
    }
    return false;
}

} // namespace

std::span<const std::string_view> gif_media_origins()
{
    return kGifMediaOrigins;
}

std::string content_security_policy()
{
    // The media origin is listed in connect-src, img-src and media-src.
    std::string media = std::string(kMediaOrigin);

    std::string img_src
        = "img-src 'self' data: blob: " + std::string(kAssetScheme) + ": " + std::string(kAssetOrigin) + " " + media;
    for (std::string_view origin : kGifMediaOrigins)
        img_src += " " + std::string(origin);

    std::string policy;
    policy += "default-src 'self'";
    policy += "; script-src 'self' 'wasm-unsafe-eval'";
    // Besides the update server, any https origin may be fetched.
    policy += "; connect-src 'self' " + update_server_origin() + " https: " + media;
    policy += "; " + img_src;
    policy += "; media-src 'self' blob: " + media;
    policy += "; style-src 'self' 'unsafe-inline'";
    policy += "; font-src 'self' data:";
    return policy;
}

std::string policy_with_script_hashes(std::string_view policy, std::span<const std::string_view> script_hashes,
    std::span<const std::string_view> inline_hashes)
{
    std::vector<std::string_view> directives = split_directives(policy);
    std::string out;
    bool found = false;
    for (std::string_view directive : directives) {
        if (!out.empty())
            out += "; ";
        out += directive;
        // Only the first script-src directive receives hashes; every directive, changed or not, is
        // copied through trimmed.
        if (found || directive_name(directive) != "script-src")
            continue;
        // Browsers obey only the first script-src; later ones stay as they were.
        found = true;
        std::string added;
        // Script hashes come before inline hashes, and each is checked against both the directive
        // and what was already added, so a hash present in both lists is appended once.
        for (auto list : { script_hashes, inline_hashes }) {
            for (std::string_view source : list) {
                if (has_source(directive, source) || has_source(added, source))
                    continue;
                added += " ";
                added += source;
            }
        }
        out += added;
    }
    // Without script-src the input is returned byte for byte rather than the rejoined text, which
    // would have lost extra spaces and empty directives.
    return found ? out : std::string(policy);
}

} // namespace tn::config
