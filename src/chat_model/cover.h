#pragma once

// Keeping the native panes out of the way of the front end's menus: while a
// menu is open, the assistant panes and the Moodle pane that overlap its
// rectangle (every one in view when there is none) move far out of the
// window, keeping their size; covers nest, and the last uncover puts every
// moved pane back exactly where it was.

#include "src/platform/child_webviews.h"

#include <optional>

namespace tn::chat_model {

// Never fails; a pane that vanished or refuses a move is skipped.
void native_views_cover(bool on, const std::optional<platform::ViewRect>& rect);

} // namespace tn::chat_model
