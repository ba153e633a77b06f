#pragma once

// The DevTools protocol, as the program speaks it to its own web views: the
// main window's page (label "main") and the child views (child_webviews.h).
// The implementation is in-process (there is no debugging port) and answers
// these methods with the protocol's own answer shapes:
//
//   "Runtime.evaluate"         expression in the page's main world; by value
//                              or as a remote object with an "objectId";
//                              promises awaited when asked
//   "Input.dispatchMouseEvent" and "Input.dispatchKeyEvent"
//                              input the page sees as trusted
//   "Input.dispatchDragEvent"  with files, and "DOM.setFileInputFiles":
//                              files handed to the page as File objects
//   "Page.captureScreenshot"   format, clip and scale
//
// Any other method answers an error naming it. Files reach a page only when
// they are regular files inside the folder where the program stages them
// (links resolved); any other path answers an error naming it, unread.
// Input reaches hidden views and leaves the user's focus where it is.

#include "records/json/value.h"
#include "records/result.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tn::platform {

inline constexpr std::string_view kMainPageLabel = "main";

class DevTools {
public:
    virtual ~DevTools() = default;

    using Done = std::function<void(Result<json::Value>)>;

    // Sends one method with its parameters (compact JSON) to the page of the
    // view `label`. `done` is called at most once, on any thread, with the
    // method's result object or an error text. When the view is gone before
    // the method could run, `done` is dropped without being called.
    virtual void call(std::string_view label, std::string method, std::string params_json, Done done) = 0;
};

// The text of a method the implementation does not offer.
std::string devtools_method_not_found_text(std::string_view method);

// The installed implementation (see installed.h), or null.
std::shared_ptr<DevTools> devtools();

} // namespace tn::platform
