#!/usr/bin/env bash
# The AI notebook's commands through tn-invoke, without a window (so without
# a pane): answers of a closed pane, argument errors, the log and its bound,
# notebook links and pairs, and the remembered account's protected file.
set -u
tool="$1"
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0
T() { XDG_DATA_HOME="$D/xdg" "$tool" --appdata "$D/ad" --localappdata "$D/la" --userprofile "$D/up" 2>>"$D/stderr"; }
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1)); fi
}

out="$(printf '%s\n' \
  'gnb_state {}' \
  'gnb_add_notes {"notePaths":[]}' \
  'gnb_added {"keys":["media/0123456789abcdef.pdf"]}' \
  'gnb_go {"url":"https://example.org/notebook/x"}' \
  'gnb_go {"url":"https://notebooklm.google.com/notebook/x"}' \
  'gnb_goto_list {}' | T)"
expect "without a pane" 'ok {"open":false}
err "Open the Gemini Notebook pane first."
ok []
err "That is not a Gemini notebook page."
err "Open the Gemini Notebook pane first."
err "Open the Gemini Notebook pane first."' "$out"
out="$(echo 'gnb_add_media {"items":[{"key":"media/0123456789abcdef.pdf"}]}' | T)"
case "$out" in
'err "invalid args `items` for command `gnb_add_media`: '*) ;;
*) expect "an item without a name" "invalid args ..." "$out" ;;
esac

# The log: one line, breaks made spaces; a file past 64 KiB keeps its second half.
log="$D/la/Tessarine/cache/gnb/log.txt"
expect "log answer" "ok \"$log\"" "$(echo 'gnb_log {"line":"a\r\nb"}' | T)"
expect "log line" 1 "$(grep -cE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} a  b$' "$log")"
head -c 65537 /dev/zero | tr '\0' 'x' >"$log"
echo 'gnb_log {"line":"done"}' | T >/dev/null
expect "log cut" "32769" "$(tr -cd x <"$log" | wc -c)"
expect "the entry follows the kept half" 1 "$(grep -cE '^x+[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} done$' "$log")"

# Notebook links and pairs.
mkdir -p "$D/c/Algebra" "$D/c/Algebra - Exercises"
echo '{"format":"tessarine-notebook","version":1}' >"$D/c/Algebra/.notebook_data"
echo '{"format":"tessarine-notebook","version":1}' >"$D/c/Algebra - Exercises/.notebook_data"
out="$(printf '%s\n' \
  "gnb_linked {\"notePath\":\"$D/c/Algebra/n.note\"}" \
  "gnb_sibling {\"notePath\":\"$D/c/Algebra/n.note\"}" \
  "gnb_sync {\"notePath\":\"$D/c/loose.note\"}" \
  "gnb_remember {\"notePath\":\"$D/c/loose.note\"}" \
  "gnb_linked {\"notePath\":\"$D/c/loose.note\"}" \
  "gnb_sibling {\"notePath\":\"$D/c/loose.note\"}" | T)"
expect "links and pairs" "ok {\"url\":null}
ok {\"linked\":false,\"name\":\"Algebra - Exercises\",\"path\":\"$D/c/Algebra - Exercises\"}
ok false
err \"Open a note that is inside a notebook.\"
ok {\"url\":null}
ok null" "$out"
mv "$D/c/Algebra - Exercises" "$D/c/Algebra-Exercises"
expect "no pair without the spaced dash" "ok null" "$(echo "gnb_sibling {\"notePath\":\"$D/c/Algebra/n.note\"}" | T)"

# The remembered account, protected at rest.
expect "no account" "ok null" "$(echo 'gnb_account {}' | T)"
expect "set" "ok null" "$(echo 'gnb_set_account {"account":"  me@x.org "}' | T)"
expect "the next run" 'ok "me@x.org"' "$(echo 'gnb_account {}' | T)"
file="$D/ad/Tessarine/gemini_account.dpapi"
expect "no account text in the file" 0 "$(grep -c 'me@x.org' "$file")"
expect "no staging file" "" "$(ls "$D/ad/Tessarine" | grep tmp)"
echo "garbage" >"$file"
expect "garbage" "ok null" "$(echo 'gnb_account {}' | T)"

[ "$failures" -eq 0 ] || { cat "$D/stderr"; exit 1; }
echo "all passed"
