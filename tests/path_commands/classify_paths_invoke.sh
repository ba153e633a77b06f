#!/usr/bin/env bash
# classify_paths through tn-invoke on real folders: a missing note, a missing
# note with the extension in capitals, a notebook and a folder named x.note.
set -u
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/book" "$work/x.note"
: >"$work/book/.notebook_data"

answer="$(printf 'classify_paths {"paths":["%s","%s","%s","%s"]}\n' \
  "$work/a.note" "$work/a.NOTE" "$work/book" "$work/x.note" |
  "$tool" --appdata "$work/appdata" --localappdata "$work/local" --userprofile "$work/profile")"
expected="ok [{\"path\":\"$work/a.note\",\"kind\":\"note\"},{\"path\":\"$work/a.NOTE\",\"kind\":\"missing\"},{\"path\":\"$work/book\",\"kind\":\"notebook\"},{\"path\":\"$work/x.note\",\"kind\":\"folder\"}]"
if [ "$answer" != "$expected" ]; then
  printf 'expected: %s\nactual:   %s\n' "$expected" "$answer"
  exit 1
fi
echo "classify_paths answered as expected"
