#pragma once

// The outside sites of the chat panes, of the AI notebook's web app and of
// the Google sign-in page, and the two settings that let the end-to-end build
// serve them from 127.0.0.1 while the panes keep checking https. Chosen when the program is built (CMake
// cache variables TN_CHAT_SITES, TN_CHILD_VIEW_PROXY, TN_CHILD_VIEW_TEST_CERT);
// only scripts/test's end-to-end build changes them.

#include <string>

namespace tn::config {

struct ChatSites {
    std::string chatgpt_host;
    std::string chatgpt_old_host; // the ChatGPT site's former host, still accepted
    std::string claude_host;
    std::string gemini_host;
    std::string calendar_host;
    std::string notebook_host; // the AI notebook's web app
    std::string google_sign_in_host; // the Google sign-in page
    std::string google_account_host; // the Google account page
};

const ChatSites& chat_sites();

// How the child views reach the network. Both empty in every shipped build.
struct ChildViewNetwork {
    // "http://127.0.0.1:<port>": every request of a child view goes through it.
    std::string proxy;
    // A PEM file: a page that presents exactly this certificate is accepted.
    std::string accepted_certificate_file;
};

const ChildViewNetwork& child_view_network();

} // namespace tn::config
