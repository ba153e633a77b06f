#!/usr/bin/env bash
# Feeds the "<command> <body>" lines of a cases file to tn-invoke and compares
# every answer with the "=> " line that follows it.
set -u
tool="$1"
cases="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

grep -v '^#' "$cases" | grep -v '^=> ' | grep -v '^$' >"$work/input"
grep '^=> ' "$cases" | sed 's/^=> //' >"$work/expected"
"$tool" --appdata "$work/appdata" --localappdata "$work/local" --userprofile "$work/profile" \
  <"$work/input" >"$work/actual" 2>"$work/stderr"
status=$?
if [ $status -ne 0 ]; then
  echo "tn-invoke ended with status $status"; cat "$work/stderr"; exit 1
fi
if ! diff -u "$work/expected" "$work/actual"; then
  exit 1
fi
echo "$(wc -l <"$work/expected") answers as expected"
