#pragma once

// What the program can learn about the web engine that shows its pages.

#include <memory>
#include <optional>
#include <string>

namespace tn::platform {

class WebViewRuntime {
public:
    virtual ~WebViewRuntime() = default;

    // The engine's version as text ("2.50.1"), or nothing when it cannot be read.
    virtual std::optional<std::string> version() const = 0;
};

// The installed implementation (see installed.h), or null.
std::shared_ptr<WebViewRuntime> webview_runtime();

} // namespace tn::platform
