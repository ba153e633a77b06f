#pragma once

// A measuring aid for tools/startup_overhead and the end-to-end tests: with
// TESSARINE_STARTUP_PROBE=1 in the environment, the first paint of each load
// of the view's page (the start, and a reload after its web process ended) is
// reported on standard output as "first-paint-at-ms <milliseconds since
// 1970> <the page's address>". Without the variable nothing happens.

typedef struct _WebKitWebView WebKitWebView;

namespace tn::lib {

void arm_startup_probe(WebKitWebView* view);

} // namespace tn::lib
