#pragma once

// The Audio Overview's customize dialog on the Studio tab: opening it and
// reading its options, setting a radio or toggle option, opening a dropdown
// and picking one of its choices, and pressing Generate with a focus text.
// Each step is one page call and at most one click; nothing is kept between
// calls, and nothing closes the dialog.

#include "records/json/value.h"
#include "records/result.h"

#include <cstdint>
#include <string>

namespace tn::gnotebook {

// Opens the dialog (tile click, then a poll every 300 ms for 8 s) and
// answers its options report as the page gave it.
Result<json::Value> gnb_audio_options();
Result<void> gnb_audio_set(const std::string& kind, uint32_t index, uint32_t k);
// Opens dropdown `index` and answers the choices the open list shows.
Result<json::Value> gnb_audio_menu(uint32_t index);
// Clicks choice `k` of the open list; "That choice is not on the page."
// without a click when no listed choice has that `k`.
Result<void> gnb_audio_pick(uint32_t k);
Result<void> gnb_audio_choose(uint32_t index, uint32_t k);
// Types the focus into the open dialog and presses Generate.
Result<void> gnb_audio_generate(const std::string& focus);
// Opens the dialog first, then as gnb_audio_generate.
Result<void> gnb_listen(const std::string& focus);

inline constexpr std::string_view kChoiceMissing = "That choice is not on the page.";

} // namespace tn::gnotebook
