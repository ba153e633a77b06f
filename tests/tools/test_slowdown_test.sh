#!/usr/bin/env bash
# scripts/test-slowdown: the factor from the cores the tests may use, the
# machine's cores and its 1-minute load.
set -u
failures=0
# cores for the tests, cores of the machine, load, expected factor
while read -r cores online load expected; do
  actual="$("$1/test-slowdown" "$cores" "$online" "$load")"
  if [ "$actual" != "$expected" ]; then
    echo "FAIL $cores of $online cores at load $load: expected $expected, got $actual"
    failures=$((failures + 1))
  fi
done <<'CASES'
8 8 0.50 1
16 16 3.00 1
4 8 1.00 2
6 8 1.00 2
2 8 0.00 3
2 2 1.90 3
1 1 0.00 4
8 8 8.00 1
8 8 8.01 2
8 8 16.00 2
8 8 36.12 5
2 8 17.00 5
CASES
if [ $failures -ne 0 ]; then exit 1; fi
echo "the slowdown factor as expected"
