/*
 * Checks tray_menu_action: "show" shows the window and an unknown id does nothing. "quit" raises
 * the shared force-quit flag, then closes the window when the second argument is true and exits
 * when it is false.
 */
#include "src/commands/shell/shell_flags.h"
#include "src/lib/tray_actions.h"

#include <gtest/gtest.h>

namespace tn::lib {
namespace {

TEST(LibTrayActions, QuitRaisesTheFlagAndClosesOrExits)
{
    // The flag is shared and is never lowered by the code under test, so the test lowers it first.
    commands::force_quit_flag().store(false);
    EXPECT_EQ(tray_menu_action("show", true), TrayAction::ShowWindow);
    EXPECT_EQ(tray_menu_action("other", true), TrayAction::Nothing);
    EXPECT_FALSE(commands::force_quit_flag().load()) << "only Quit raises the flag";

    EXPECT_EQ(tray_menu_action("quit", true), TrayAction::CloseWindow);
    EXPECT_TRUE(commands::force_quit_flag().load());
    EXPECT_EQ(tray_menu_action("quit", false), TrayAction::Exit);
    EXPECT_TRUE(commands::force_quit_flag().load()) << "never lowered again";
}

} // namespace
} // namespace tn::lib
