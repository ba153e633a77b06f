#!/usr/bin/env bash
# The media commands through tn-invoke: imports keep the source's time,
# failures answer their short codes and write nothing.
set -u
tool="$1"
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0
T() { TMPDIR="$D/tmp" "$tool" --appdata "$D/ad" --localappdata "$D/la" --userprofile "$D/up" 2>>"$D/stderr"; }
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1)); fi
}
mkdir -p "$D/tmp"

expect "missing" 'err "file-missing"' "$(echo "media_import {\"path\":\"$D/none.pdf\"}" | T)"
expect "folder" 'err "file-folder"' "$(echo "media_import {\"path\":\"$D\"}" | T)"
printf 'hello' >"$D/x.txt"
touch -d '2020-05-06 07:08:09' "$D/x.txt"
expect "import" 'ok {"key":"media/2cf24dba5fb0a30e.txt","mime":"text/plain; charset=utf-8","size":5,"name":"x.txt"}' \
  "$(echo "media_import {\"path\":\"$D/x.txt\"}" | T)"
expect "cache copy keeps the time" "$(stat -c %Y "$D/x.txt")" "$(stat -c %Y "$D/la/Tessarine/cache/media/2cf24dba5fb0a30e.txt")"
expect "save unknown" 'err "file-save-failed"' \
  "$(echo "media_save_as {\"key\":\"media/0000000000000000.png\",\"dest\":\"$D/o.png\"}" | T)"
[ -e "$D/o.png" ] && { echo "FAIL o.png written"; failures=$((failures + 1)); }
expect "save" 'ok null' "$(echo "media_save_as {\"key\":\"media/2cf24dba5fb0a30e.txt\",\"dest\":\"$D/saved.txt\"}" | T)"
expect "saved bytes" "hello" "$(cat "$D/saved.txt")"
expect "open unknown" 'err "file-open-failed"' \
  "$(echo "media_open {\"key\":\"media/0000000000000000.png\",\"name\":\"a.png\"}" | T)"
# A script is only shown; with no file manager to start it still never runs.
out=$(echo "media_open {\"key\":\"media/2cf24dba5fb0a30e.txt\",\"name\":\"run.sh\"}" | PATH=/nonexistent T)
[ -x "$D/tmp/tessarine-$(id -u)/Tessarine open files/2cf24dba5fb0a30e"*/run.sh ] && { echo "FAIL executable copy"; failures=$((failures + 1)); }
expect "no program found" 'err "file-open-failed"' "$out"
expect "gif link" 'err "GIF links need to start with https."' "$(echo 'gif_fetch {"url":"http://media.giphy.com/a.gif"}' | T)"
exit $((failures > 0))
