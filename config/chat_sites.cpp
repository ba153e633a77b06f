/*
 * Turns the build-time macros into two read-only tables, each built once on its first call by a
 * function-local static and returned by reference afterwards.
 */
#include "config/chat_sites.h"

#include <map>
#include <stdexcept>

#if !defined(TN_CHAT_SITES) || !defined(TN_CHILD_VIEW_PROXY) || !defined(TN_CHILD_VIEW_TEST_CERT)
#error "TN_CHAT_SITES, TN_CHILD_VIEW_PROXY and TN_CHILD_VIEW_TEST_CERT must be defined by the build"
#endif

namespace tn::config {

namespace {

// "key=host,key=host"; the build has checked every key is there once.
std::map<std::string, std::string> site_table()
{
    // Splits on commas, then each piece at its first "="; a piece without "=" is skipped and a
    // repeated key keeps its last value, so "a=x,b=y,a=z" gives a=z, b=y.
    std::map<std::string, std::string> table;
    std::string text = TN_CHAT_SITES;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string pair = text.substr(start, end - start);
        size_t equals = pair.find('=');
        if (equals != std::string::npos)
            table[pair.substr(0, equals)] = pair.substr(equals + 1);
        start = end + 1;
    }
    return table;
}

} // namespace

const ChatSites& chat_sites()
{
    static const ChatSites sites = [] {
        // map::at throws std::out_of_range for an absent key; the exception leaves this static
        // uninitialized, so the next call tries again.
        auto table = site_table();
        return ChatSites { table.at("chatgpt"), table.at("chatgpt_old"), table.at("claude"), table.at("gemini"),
            table.at("calendar"), table.at("notebook"), table.at("google_sign_in"), table.at("google_account") };
    }();
    return sites;
}

const ChildViewNetwork& child_view_network()
{
    static const ChildViewNetwork network { TN_CHILD_VIEW_PROXY, TN_CHILD_VIEW_TEST_CERT };
    return network;
}

} // namespace tn::config
