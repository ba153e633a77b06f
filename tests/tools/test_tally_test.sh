#!/usr/bin/env bash
# scripts/test-tally.mjs on runner reports that went wrong in the ways a slow
# machine makes them go wrong: a test file cancelled by its time limit, a run
# killed by the overall limit before its summary, a CTest test that timed
# out, a runner that failed without naming a test. Each must count as failed.
set -u
tally="$1/test-tally.mjs"
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0

# node --test on a file whose test hung past --test-timeout.
cat >"$D/cancelled.tap" <<'TAP'
TAP version 13
# Subtest: editor.test.mjs
not ok 1 - editor.test.mjs
  ---
  failureType: 'testTimeoutFailure'
  error: 'test timed out after 180000ms'
  ...
# Subtest: home.test.mjs
ok 2 - home.test.mjs
1..2
# tests 2
# pass 1
# fail 0
# cancelled 1
# skipped 0
# todo 0
TAP
# The same run killed by the overall limit before it printed a summary.
head -9 "$D/cancelled.tap" >"$D/killed.tap"
# Every test passed, yet the runner was ended by timeout(1).
sed 's/^# cancelled 1$/# cancelled 0/; s/^# pass 1$/# pass 2/; s/^not ok 1/ok 1/' "$D/cancelled.tap" >"$D/passed.tap"
cat >"$D/timeout.xml" <<'XML'
<testsuite name="Linux" tests="2" failures="1">
  <testcase name="NoteSave.Large" classname="NoteSave" time="360" status="fail"><failure message="Timeout"/></testcase>
  <testcase name="NoteSave.Small" classname="NoteSave" time="1" status="run"/>
</testsuite>
XML
echo '{"testResults":[{"name":"a.test.ts","status":"passed","assertionResults":[{"status":"passed"}]}]}' >"$D/vitest.json"

# kind, report, exit status, expected "passed failed skipped"
while read -r kind report status expected; do
  actual="$(node "$tally" "$kind" "$D/$report" "$status" 2>/dev/null)"
  if [ "$actual" != "${expected//_/ }" ]; then
    echo "FAIL $kind $report exit $status: expected ${expected//_/ }, got $actual"
    failures=$((failures + 1))
  fi
done <<'CASES'
tap cancelled.tap 1 1_1_0
tap killed.tap 124 0_1_0
tap passed.tap 124 2_1_0
tap passed.tap 0 2_0_0
ctest timeout.xml 8 1_1_0
vitest vitest.json 1 1_1_0
script missing.log 124 0_1_0
CASES

if [ $failures -ne 0 ]; then exit 1; fi
echo "every way of running out of time counts as failed"
