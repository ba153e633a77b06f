#!/usr/bin/env bash
# Runs the end-to-end suites inside the X server that xvfb-run started, with a
# small window manager, so that a close request is a real WM_DELETE_WINDOW
# and windows are mapped and focused as on a desktop.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
. ../scripts/node-path.sh

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# Wait until the window manager has taken the screen before starting.
for _ in $(seq 1 50); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then break; fi
  sleep 0.1
done

# A hung test fails on its own instead of holding up the whole run. Both
# limits, like every wait of the tests (harness.mjs), grow with
# TN_TEST_SLOWDOWN, which scripts/test sets from the machine's cores and load.
# The TAP report is what scripts/test counts; the readable one on the terminal is for people.
tap="${E2E_TAP:-/dev/null}"
slowdown="${TN_TEST_SLOWDOWN:-1}"
timeout $((1200 * slowdown)) node --test --test-concurrency=1 --test-timeout=$((180000 * slowdown)) \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$tap" e2e/*.test.mjs
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
