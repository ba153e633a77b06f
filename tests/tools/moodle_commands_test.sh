#!/usr/bin/env bash
# The Moodle pane's commands through tn-invoke, without a window: two-factor
# keys, the protected key file, the saved sign-in and the pane's limits.
set -u
tool="$1"
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0
T() { XDG_DATA_HOME="$D/xdg" "$tool" --appdata "$D/ad" 2>>"$D/stderr"; }
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1)); fi
}
mode() { stat -c %a "$1"; }

out="$(printf '%s\n' \
  'moodle_save_totp {"secret":"jbsw y3dp-ehpk 3pxp=="}' \
  'moodle_totp_saved {}' \
  'moodle_save_totp {"secret":"otpauth://totp/a?digits=06&secret=JBSWY3DPEHPK3PXP"}' \
  'moodle_save_totp {"secret":"JBSWY3DPEHPK3PX"}' \
  'moodle_submit_otp {"code":"12345"}' \
  'moodle_submit_otp {"code":"123456"}' | T)"
expect "two-factor keys" \
'event moodle-msg {"type":"totp-found"}
ok null
ok true
err "Only 6-digit codes are supported."
err "That doesn'"'"'t look like a TOTP key. It should be letters A–Z and digits 2–7."
err "Enter the 6-digit code from your authenticator app."
ok null' "$out"

file="$D/ad/Tessarine/moodle_totp.dpapi"
key="$D/xdg/tessarine/protect.key"
expect "key file mode" 600 "$(mode "$file")"
expect "no key text in the file" 0 "$(grep -c JBSWY3DP "$file")"
expect "no staging file" "" "$(ls "$D/ad/Tessarine" | grep tmp)"
expect "protect.key size and mode" "32 600" "$(stat -c '%s %a' "$key")"
expect "the code reads back" 'ok {"code":' "$(echo 'moodle_totp_code {}' | T | cut -c1-11)"
expect "another key folder" 'err "Bad message (0x0000004A)"' \
  "$(echo 'moodle_totp_code {}' | XDG_DATA_HOME="$D/other" "$tool" --appdata "$D/ad")"
cp "$file" "$D/saved"
printf '\x01' | dd of="$file" bs=1 seek=30 conv=notrunc status=none
expect "one changed byte" 'err "Bad message (0x0000004A)"' "$(echo 'moodle_totp_code {}' | T)"
cp "$D/saved" "$file"

mkdir "$D/ad/Tessarine/moodle_totp.dpapi.tmp"
expect "a folder in the way" 'err "Is a directory (0x00000015)"' \
  "$(echo 'moodle_save_totp {"secret":"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"}' | T)"
cmp -s "$file" "$D/saved" || { echo "FAIL the file changed after a failed write"; failures=$((failures + 1)); }
rmdir "$D/ad/Tessarine/moodle_totp.dpapi.tmp"
chmod 644 "$key"
expect "a key others may read" 'err "Permission denied (0x0000000D)"' \
  "$(echo 'moodle_save_totp {"secret":"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"}' | T)"
cmp -s "$file" "$D/saved" || { echo "FAIL the file changed after a refused key"; failures=$((failures + 1)); }
chmod 600 "$key"

script="$(head -c 500001 /dev/zero | tr '\0' ' ')"
out="$(printf '%s\n' \
  'moodle_save_login {}' \
  'moodle_update_password {"password":"   "}' \
  'moodle_update_password {"password":"x"}' \
  'moodle_show {"url":"","bounds":{"x":0,"y":0,"w":50,"h":40}}' \
  'moodle_warm {}' \
  "moodle_eval {\"script\":\"$script\"}" \
  'moodle_eval {"script":"1"}' \
  'moodle_nav {"url":"mailto:a@b.example"}' \
  'moodle_open_external {"url":"https://tessarine-msg.local/moodle-msg"}' \
  'moodle_suggest {"path":"/home/a/LECTURES/x.note"}' | T)"
expect "sign-in and pane commands" \
'err "No sign-in was captured yet. Sign in once, then try Save again."
err "Password cannot be empty."
err "No saved Moodle sign-in was found."
err "main window is missing"
ok null
err "Script is too large."
ok null
err "Only http(s) links open in the browser."
err "That address cannot be opened."
ok true' "$out"

printf '+2' >"$D/ad/Tessarine/moodle_login.failures"
expect "two failures" "ok false" "$(echo 'moodle_login_rejected {}' | T)"
printf '3' >"$D/ad/Tessarine/moodle_login.failures"
expect "three failures" "ok true" "$(echo 'moodle_login_rejected {}' | T)"
expect "nothing secret on stderr" "" "$(grep -i -e JBSW -e GEZD "$D/stderr")"

# A notebook's course, kept in its .notebook_data beside every other member.
mkdir -p "$D/notes"
nb="$(echo "create_notebook {\"parent\":\"$D/notes\",\"name\":\"Mechanics\"}" | T | sed -n 's/^ok "\(.*\)"$/\1/p')"
data="$nb/.notebook_data"
before="$(python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1])), sort_keys=True))' "$data")"
out="$(printf '%s\n' \
  "set_notebook_moodle {\"path\":\"$nb\",\"courseId\":42}" \
  "get_notebook_moodle {\"path\":\"$nb\"}" | T)"
expect "course set and read" 'ok null
ok 42' "$out"
after="$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d.pop("moodle_course_id"), json.dumps(d, sort_keys=True))' "$data")"
expect "only the course added" "42 $before" "$after"
out="$(printf '%s\n' \
  "set_notebook_moodle {\"path\":\"$nb\",\"courseId\":5.0}" \
  "set_notebook_moodle {\"path\":\"$nb\",\"courseId\":0}" \
  "get_notebook_moodle {\"path\":\"$nb\"}" \
  "set_notebook_moodle {\"path\":\"$nb\",\"courseId\":-3}" \
  "set_notebook_moodle {\"path\":\"$nb\"}" | T)"
expect "course cleared" 'err "invalid args `courseId` for command `set_notebook_moodle`: invalid type: floating point `5.0`, expected i64"
ok null
ok null
ok null
ok null' "$out"
expect "the member is gone" "False" \
  "$(python3 -c 'import json,sys; print("moodle_course_id" in json.load(open(sys.argv[1])))' "$data")"
mkdir "$D/plain"
out="$(printf '%s\n' \
  "get_notebook_moodle {\"path\":\"$D/plain\"}" \
  "set_notebook_moodle {\"path\":\"$D/plain\",\"courseId\":42}" | T)"
expect "no notebook data" 'err "No such file or directory (os error 2)"
err "No such file or directory (os error 2)"' "$out"
expect "nothing created" "" "$(ls -A "$D/plain")"

[ "$failures" -eq 0 ] && echo "moodle commands: all passed"
exit "$failures"
