#pragma once

// A measuring aid for tools/startup_overhead: with TESSARINE_STARTUP_PROBE=1
// in the environment, the first paint of the view's page is reported on
// standard output as "first-paint-at-ms <milliseconds since 1970>". Without
// the variable nothing happens.

typedef struct _WebKitWebView WebKitWebView;

namespace tn::lib {

void arm_startup_probe(WebKitWebView* view);

} // namespace tn::lib
