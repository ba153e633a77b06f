#pragma once

// A clipboard that keeps the files and texts the code under test puts on it,
// and can tell a test the moment files are put.

#include "src/platform/clipboard.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tn::chat_model {

class RecordingClipboard final : public platform::Clipboard {
public:
    std::optional<std::string> read_clipboard_png() override { return std::nullopt; }
    std::optional<std::string> read_clipboard_text() override { return text; }
    Result<void> set_clipboard_files(const std::vector<std::string>& paths) override
    {
        files = paths;
        if (on_set)
            on_set();
        return {};
    }
    Result<void> set_clipboard_text(const std::string& value) override
    {
        text = value;
        texts_set.push_back(value);
        return {};
    }
    std::vector<std::string> files;
    std::optional<std::string> text; // what a text read finds
    std::vector<std::string> texts_set;
    std::function<void()> on_set;
};

} // namespace tn::chat_model
