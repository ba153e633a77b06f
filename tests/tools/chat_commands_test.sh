#!/usr/bin/env bash
# The chat assistants' commands through tn-invoke, without a window: what
# answers without panes, staged pictures and the linked Google account.
set -u
tool="$1"
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0
T() { "$tool" --appdata "$D/ad" --localappdata "$D/la" --userprofile "$D/up" 2>>"$D/stderr"; }
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1)); fi
}

out="$(printf '%s\n' \
  'assistant_show {"host":"x","x":0,"y":0,"w":0,"h":50}' \
  'assistant_open {"host":"chatgpt","url":"http://chatgpt.com/c/1"}' \
  'assistant_open {"host":"chatgpt","url":"https://chat.openai.com/c/1"}' \
  'chat_status {"host":"calendar"}' \
  'assistant_selection {"host":"gemini"}' \
  'native_views_cover {"on":true,"rect":{"x":1,"y":2,"w":3}}' \
  'native_views_cover {"on":true,"rect":null}' \
  'native_views_cover {"on":false}' \
  "assistant_attach {\"host\":\"claude\",\"notePaths\":[\"$D/none.note\"],\"text\":\"hi\"}" | T)"
expect "answers without a window" \
'err "main window is missing"
err "not a chat address"
ok null
err "unknown chat"
ok ""
err "invalid args `rect` for command `native_views_cover`: missing field `h`"
ok null
ok null
err "This note isn'"'"'t saved yet, so it can'"'"'t be attached."' "$out"
expect "only the chat folder was written" "$D/la/Tessarine/cache/chat" "$(find "$D/la" -mindepth 3 | sort | tail -1)"
expect "the chat folder is empty" "" "$(ls -A "$D/la/Tessarine/cache/chat")"

out="$(printf '%s\n' 'stage_analyze_png {"pngB64":""}' 'stage_analyze_png {"pngB64":""}' 'stage_analyze_png {"pngB64":"abc"}' | T)"
staged=("$D"/la/Tessarine/cache/chat/analyze-*)
expect "two pictures staged" 2 "${#staged[@]}"
[[ "${staged[0]}" =~ /analyze-[0-9]{13}-0\.png$ ]] || { echo "FAIL first staged name: ${staged[0]}"; failures=$((failures + 1)); }
[[ "${staged[1]}" =~ /analyze-[0-9]{13}-1\.png$ ]] || { echo "FAIL second staged name: ${staged[1]}"; failures=$((failures + 1)); }
expect "staged pictures are empty" "0 0" "$(stat -c %s "${staged[@]}" | tr '\n' ' ' | sed 's/ $//')"
expect "the answers are their paths, then the decoder's error" \
"ok \"${staged[0]}\"
ok \"${staged[1]}\"" "$(head -2 <<<"$out")"
[[ "$(tail -1 <<<"$out")" == err* ]] || { echo "FAIL bad Base64 is refused: $out"; failures=$((failures + 1)); }

expect "no account" 'ok {"linked":false,"pending":false,"email":""}' "$(echo 'google_status {}' | T)"
mkdir -p "$D/ad/Tessarine"
printf '%s' '{"email":"  A@B.CO ","pending":true}' >"$D/ad/Tessarine/google.json"
out="$(printf '%s\n' 'google_status {}' 'google_forget {}' 'google_capture {}' | T)"
expect "a linked account, forgotten" \
'ok {"linked":true,"pending":false,"email":"a@b.co"}
ok "Removed from this computer."
err "The Google window is closed. Sign in with Google again."' "$out"
[ -e "$D/ad/Tessarine/google.json" ] && { echo "FAIL google.json is still there"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "chat commands: all passed"
exit "$failures"
