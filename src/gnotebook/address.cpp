/*
 * Parses and builds the notebook web app's addresses and reads small values out of page states.
 * canonical_notebook_url reduces a notebook link to its scheme, host and id. with_authuser and
 * authuser_index_of write and read the authuser query parameter. read_u32_decimal is the strict
 * number reader that this parameter and the stored account file both use. holds_white_space steps
 * through UTF-8 sequences so that multi-byte white space is found, and the tab helpers map the
 * three Tab values to their page names and back.
 */
#include "src/gnotebook/address.h"

#include "config/chat_sites.h"
#include "records/text/ascii.h"
#include "records/text/percent.h"
#include "records/text/utf8.h"
#include "records/text/white_space.h"
#include "src/http/url.h"

namespace tn::gnotebook {

namespace {

bool id_char(char c)
{
    // The id alphabet is ASCII letters, digits, '-' and '_'.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// application/x-www-form-urlencoded: the at-sign is written "%40".
std::string form_encode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Unreserved bytes are kept as they are, a space becomes '+', and every other byte becomes
        // two uppercase hex digits, so "a b@c" becomes "a+b%40c".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-'
            || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string form_decode(std::string_view text)
{
    std::string plus = text::replace_all(std::string(text), "+", " ");
    // Pluses become spaces before percent decoding; if decoding fails, the plus-replaced text is
    // kept.
    return text::percent_decode(plus).value_or(plus);
}

} // namespace

std::optional<std::string> canonical_notebook_url(std::string_view address)
{
    auto url = http::read_url(address).parts;
    // Only https on the configured notebook host is accepted; any other scheme or host gives
    // nothing.
    if (!url || url->scheme != "https" || url->host != config::chat_sites().notebook_host)
        return std::nullopt;
    const std::string& host = url->host;
    const std::string& path = url->path;
    static constexpr std::string_view kPrefix = "/notebook/";
    if (path.compare(0, kPrefix.size(), kPrefix) != 0)
        return std::nullopt;
    std::string_view rest = std::string_view(path).substr(kPrefix.size());
    std::string_view id = rest.substr(0, rest.find('/'));
    if (id.empty())
        return std::nullopt;
    for (char c : id) {
        if (!id_char(c))
            return std::nullopt;
    }
    return "https://" + host + std::string(kPrefix) + std::string(id);
}

std::string gnb_home_address()
{
    return "https://" + config::chat_sites().notebook_host + "/";
}

bool holds_white_space(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t at = 0;
    while (at < text.size()) {
        // White space is tested at each sequence start, so it is found whether it takes one byte
        // or several.
        if (text::leading_white_space(text.substr(at)) > 0)
            return true;
        size_t length = text::utf8_sequence(bytes + at, text.size() - at);
        // A zero length advances one byte, so the loop always moves forward.
        at += length == 0 ? 1 : length;
    }
    return false;
}

std::string with_authuser(const std::string& address, const std::optional<std::string>& account)
{
    if (!account)
        return address;
    std::string_view trimmed = text::trim_white_space(*account);
    // An account without '@', or with white space inside, leaves the address untouched instead of
    // adding the parameter.
    if (trimmed.find('@') == std::string_view::npos || holds_white_space(trimmed))
        return address;
    // The whole query is replaced; if that fails, the original address is returned.
    return http::replace_url_query(address, "authuser=" + form_encode(trimmed)).value_or(address);
}

std::optional<uint32_t> read_u32_decimal(std::string_view text)
{
    std::string_view digits = text::trim_white_space(text);
    // One leading '+' is allowed. A sign on its own, a '-', or any non-digit gives nothing.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit, so "4294967295" is accepted and "4294967296" gives nothing. A
        // uint64_t cannot overflow before this check fires.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::optional<uint32_t> authuser_index_of(std::string_view address)
{
    auto url = http::read_url(address).parts;
    if (!url)
        return std::nullopt;
    const std::string& query = url->query;
    size_t start = 0;
    // Using <= lets an empty query, or a trailing '&', yield one empty pair, which simply fails
    // the key test.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        std::string_view pair = std::string_view(query).substr(start, end - start);
        size_t equals = pair.find('=');
        std::string key = form_decode(pair.substr(0, equals));
        if (key == "authuser")
            return read_u32_decimal(equals == std::string_view::npos ? "" : form_decode(pair.substr(equals + 1)));
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> address_path(std::string_view address)
{
    auto url = http::read_url(address).parts;
    if (!url)
        return std::nullopt;
    return url->path;
}

Result<void> check_address(std::string_view address)
{
    http::UrlRead read = http::read_url(address);
    // For a bad address, the parser's error text is passed on.
    if (!read.parts)
        return Error(read.error);
    return {};
}

app::GeminiView read_gemini_view(const json::Value& state)
{
    app::GeminiView view;
    const json::Value* tab = state.find("tab");
    if (tab && tab->is_string())
        view.tab = tab->as_string();
    const json::Value* source = state.find("source");
    // An empty source is left unset.
    if (source && source->is_string() && !source->as_string().empty())
        view.source = source->as_string();
    return view;
}

std::string_view tab_name(Tab tab)
{
    switch (tab) {
    case Tab::Sources:
        return "sources";
    case Tab::Chat:
        return "chat";
    case Tab::Studio:
        // Studio, and any value outside the three listed, give "studio".
        break;
    }
    return "studio";
}

std::optional<Tab> gnb_pane_tab(std::string_view text)
{
    // An exact, case-sensitive match against the tab names; any other text gives nothing.
    for (Tab tab : { Tab::Sources, Tab::Chat, Tab::Studio }) {
        if (text == tab_name(tab))
            return tab;
    }
    return std::nullopt;
}

} // namespace tn::gnotebook
