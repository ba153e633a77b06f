#pragma once

// The tray icon: id "tessarine", tooltip "Tessarine", a menu with "Open"
// (id "show") and "Quit" (id "quit").

#include "records/result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tn::lib {

class TrayIcon {
public:
    using OnMenu = std::function<void(const std::string& id)>;

    // `icon_file` is a PNG on disk (the indicator service reads it by path).
    static Result<std::unique_ptr<TrayIcon>> create(const std::filesystem::path& icon_file, OnMenu on_menu);
    ~TrayIcon();

    void set_visible(bool visible);
    bool visible() const { return m_visible; }

    struct Parts;

private:
    TrayIcon() = default;
    std::unique_ptr<Parts> m_parts;
    bool m_visible = true;
};

} // namespace tn::lib
