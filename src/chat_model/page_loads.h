#pragma once

// How the latest page load of each chat view ended, kept from the views'
// load events: a run can then tell a site it could not reach from a page
// that shows no message box, and wait out a load still in flight.

#include "src/platform/child_webviews.h"

#include <chrono>
#include <string_view>

namespace tn::chat_model {

enum class PageLoad { Unknown, Loading, Failed, Loaded };

// Records one load event of the view `label`. A failure stays recorded
// until the view's next load starts.
void note_page_load(std::string_view label, platform::LoadPhase phase);

PageLoad page_load(std::string_view label);

// True when the view's latest load could not reach its site.
bool page_unreachable(std::string_view label);

// Pauses until a load of the view has been seen, at most `limit` (a new
// view's first load may start late on a busy machine), then for at most a
// second while it is in flight: a site that refuses the connection fails at
// once, while a slow page goes on loading as its run goes on.
void wait_for_page_load(std::string_view label, std::chrono::milliseconds limit);

// "Couldn't reach " + the site's name + ". Check the connection, then try again."
std::string unreachable_text(std::string_view site);

} // namespace tn::chat_model
