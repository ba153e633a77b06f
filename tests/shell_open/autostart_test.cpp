/*
 * Tests the autostart round trip: enabling writes a desktop file whose Exec line equals
 * exec_argument of a path with spaces and quotes, disabling removes it, and a second disable still
 * succeeds.
 */
#include "src/shell_open/autostart.h"
#include "src/shell_open/desktop_files.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tn::shell_open {
namespace {

TEST(PlatformAutostart, EntryIsWrittenQuotedAndRemoved)
{
    testing::TempFolder config;
    // Redirects the config home so the entry is written to, and read back from, the temporary
    // folder.
    testing::ScopedEnv env("XDG_CONFIG_HOME", config.path().string());
    EXPECT_FALSE(autostart_enabled());
    ASSERT_TRUE(enable_autostart("/opt/my \"apps\"/tessarine"));
    EXPECT_TRUE(autostart_enabled());
    std::ifstream in(config / "autostart/tessarine.desktop");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Exec=" + exec_argument("/opt/my \"apps\"/tessarine") + "\n"), std::string::npos)
        << text.str();
    ASSERT_TRUE(disable_autostart());
    EXPECT_FALSE(autostart_enabled());
    EXPECT_TRUE(disable_autostart()) << "a missing entry is fine";
}

} // namespace
} // namespace tn::shell_open
