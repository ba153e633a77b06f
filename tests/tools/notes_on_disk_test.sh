#!/usr/bin/env bash
# Notes and notebooks on disk through tn-invoke: saves with media, backups,
# failures that leave the note untouched, recovery, renames and listing.
set -u
tool="$1"
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0
T() { "$tool" --appdata "$D/ad" --localappdata "$D/la" --userprofile "$D/up" 2>>"$D/stderr"; }
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1)); fi
}
expect_match() { # name, regex, actual
  if ! [[ "$3" =~ $2 ]]; then echo "FAIL $1"; echo "  pattern: $2"; echo "  actual:  $3"; failures=$((failures + 1)); fi
}
cache="$D/la/Tessarine/cache/media"
mkdir -p "$cache" "$D/nb"
# A medium in the cache under its content key.
put_medium() { # bytes-text -> key
  local hex; hex="$(printf '%s' "$1" | sha256sum | cut -c1-16)"
  printf '%s' "$1" >"$cache/$hex.png"; echo "media/$hex.png"
}
image() { echo "{\"type\":\"image\",\"id\":\"i_$2\",\"x\":0,\"y\":0,\"z\":0,\"media\":\"$1\",\"width\":10,\"height\":10}"; }
payload() { # path, objects-json, media-json, [extra]
  echo "{\"path\":\"$1\",\"title\":\"\",\"display_title\":\"\",\"empty_named\":false,\"created\":\"\",\"modified\":\"\",\"doc\":{\"format\":\"tessarine-note\",\"version\":${4:-1},\"meta\":{\"created\":\"2025-01-31T09:05:07.250Z\",\"modified\":\"2025-01-31T09:05:07.250Z\",\"app_version\":\"1.0\"},\"canvas\":{\"objects\":[$2]}},\"media\":{$3}${5:-}}"
}
info='{"mime":"image/png","size":3}'

# 2. Three referenced media and one unreferenced.
k1=$(put_medium "AAA"); k2=$(put_medium "BBB"); k3=$(put_medium "CCC"); k4=$(put_medium "DDD")
note="$D/nb/m.note"; : >"$note"
objs="$(image "$k3" 3),$(image "$k1" 1),$(image "$k2" 2)"
out=$(echo "save_note_info {\"payload\":$(payload "$note" "$objs" "\"$k1\":$info,\"$k2\":$info,\"$k3\":$info,\"$k4\":$info")}" | T)
expect_match "save with media" '^ok \{"path":"[^"]*m.note","title":"m","empty_named":false,"created":"2025-01-31T09:05:07.250Z","modified":"[0-9T:.-]+\.[0-9]{3}Z","disk_stamp":\{"size":[0-9]+,"modified_ns":"[0-9]+","sha256":"[0-9a-f]{64}"\}\}$' "$out"
listing=$(zipinfo -1 "$note" | tr '\n' ' ')
sorted=$(printf '%s\n' "$k1" "$k2" "$k3" | sort | tr '\n' ' ')
expect "entry order" "note.json $sorted" "$listing"
expect "note.json deflated, media stored" "defN stor stor stor" "$(zipinfo "$note" | awk '/80-Jan-01 00:00/ {print $6}' | tr '\n' ' ' | sed 's/ $//')"
expect "all dated 1980" "4" "$(zipinfo "$note" | grep -c '80-Jan-01 00:00')"
unzip -tq "$note" >/dev/null || { echo "FAIL unzip -t"; failures=$((failures + 1)); }
expect "app_version" "1" "$(unzip -p "$note" note.json | grep -c '"app_version": "1.3.28"')"

# 3. Two saves in one run: one backup holding the note as before the first.
a="$D/nb/a.note"; : >"$a"
printf '%s\n' "save_note_info {\"payload\":$(payload "$a" "$(image "$k1" 1)" "\"$k1\":$info")}" | T >/dev/null
cp "$a" "$D/a.before"
printf '%s\n' "save_note_info {\"payload\":$(payload "$a" "$(image "$k1" 1)" "\"$k1\":$info")}" \
  "save_note_info {\"payload\":$(payload "$a" "$(image "$k1" 1)" "\"$k1\":$info")}" | T >/dev/null
h=$(realpath "$a" | tr -d '\n' | tr 'A-Z/' 'a-z\\' | sha256sum | cut -c1-16)
expect "one backup" "$h""_a.note.bak" "$(ls "$D/ad/Tessarine/backups" | grep a.note)"
cmp -s "$D/a.before" "$D/ad/Tessarine/backups/${h}_a.note.bak" || { echo "FAIL backup holds the note before the first save"; failures=$((failures + 1)); }
# A save dropping the only picture replaces the backup at once.
cp "$a" "$D/a.with-picture"
printf '%s\n' "save_note_info {\"payload\":$(payload "$a" "" "")}" | T >/dev/null
cmp -s "$D/a.with-picture" "$D/ad/Tessarine/backups/${h}_a.note.bak" || { echo "FAIL dropping media takes a backup"; failures=$((failures + 1)); }
# 5. The dropped picture comes back with an undo: same bytes.
out=$(printf '%s\n' "save_note_info {\"payload\":$(payload "$a" "$(image "$k1" 1)" "\"$k1\":$info")}" | T)
expect_match "undo after drop" '^ok ' "$out"
expect "dropped bytes kept" "AAA" "$(unzip -p "$a" "$k1")"
# With backups a regular file the save still answers ok, with one line.
rm -rf "$D/ad/Tessarine/backups"; : >"$D/ad/Tessarine/backups"; : >"$D/stderr"
out=$(printf '%s\n' "save_note_info {\"payload\":$(payload "$a" "$(image "$k1" 1)" "\"$k1\":$info")}" | T)
expect_match "save without backups folder" '^ok ' "$out"
expect_match "backup skipped line" "^backup of $a skipped: " "$(cat "$D/stderr")"
expect "one line" "1" "$(wc -l <"$D/stderr")"
rm -f "$D/ad/Tessarine/backups"

# 4. Failures leave the note byte-identical and no *.tmp beside it.
cp "$a" "$D/a.now"
out=$(printf '%s\n' "save_note_info {\"payload\":$(payload "$D/nb/gone.note" "" "")}" | T)
expect "deleted path" 'err "This note was renamed or deleted."' "$out"
[ -e "$D/nb/gone.note" ] && { echo "FAIL gone.note created"; failures=$((failures + 1)); }
out=$(printf '%s\n' "save_note_info {\"payload\":$(payload "$a" "" "" 1 ',"read_only":true')}" | T)
expect "read only" 'err "This note was written by a newer Tessarine; it opens read-only."' "$out"
out=$(printf '%s\n' "save_note_info {\"payload\":$(payload "$a" "" "" 2)}" | T)
expect "version 2" 'err "this note was written by a newer Tessarine (version 2); it opens read-only"' "$out"
out=$(printf '%s\n' "save_note_info {\"payload\":$(payload "$a" "$(image media/0123456789abcdef.png 9)" "\"media/0123456789abcdef.png\":$info")}" | T)
expect "media missing" 'err "media-missing: media/0123456789abcdef.png"' "$out"
cmp -s "$a" "$D/a.now" || { echo "FAIL note changed by failed saves"; failures=$((failures + 1)); }
expect "no temporary files" "" "$(ls "$D/nb" | grep '\.tmp$')"

# 6. Load order, unknown objects kept through a save, zero-byte note.
u="$D/nb/Untitled 2.note"; : >"$u"
odd='{"type":"sticker","id":"s_1","media":"'"$k2"'"}'
printf '%s\n' "save_note_info {\"payload\":$(payload "$u" "$odd" "\"$k2\":$info")}" | T >/dev/null
out=$(printf '%s\n' "load_note {\"path\":\"$u\"}" | T)
expect_match "load keys" '^ok \{"path":"[^"]*","title":"Untitled 2","display_title":"","empty_named":true,"created":"[^"]*Z","modified":"[^"]*Z","doc":.*"media":\{.*\},"read_only":false,"unknown_objects":\[\{[^]]*"sticker"' "$out"
expect "unknown object's medium kept" "BBB" "$(unzip -p "$u" "$k2")"
z="$D/nb/zero.note"; : >"$z"
out=$(printf '%s\n' "load_note {\"path\":\"$z\"}" | T)
expect_match "zero-byte load" '^ok \{"path":"[^"]*zero.note","title":"zero"' "$out"
unzip -tq "$z" >/dev/null || { echo "FAIL zero-byte note left no valid archive"; failures=$((failures + 1)); }

# 7. Recovery: written under the path's key, recovered into Recovered.
k=$(printf %s "$a" | sha256sum | cut -c1-16)
out=$(printf '%s\n' "write_recovery {\"notePath\":\"$a\",\"payload\":$(payload "$a" "" "")}" | T)
expect "write_recovery" "ok null" "$out"
[ -f "$D/ad/Tessarine/recovery/$k.json" ] || { echo "FAIL recovery file name"; failures=$((failures + 1)); }
echo 'not a payload' >"$D/ad/Tessarine/recovery/0000000000000000.json"
out=$(printf '%s\n' "list_recovery {}" | T)
expect_match "list_recovery" "^ok \[\{\"key\":\"$k\",\"path\":\"$a\",\"title\":\"\",\"written\":\"[^\"]*\.[0-9]{3}Z\",\"exists\":true,\"folder\":true\}\]$" "$out"
expect_match "garbage moved aside" '^0000000000000000\.json\.corrupt-[0-9]{14}$' "$(ls "$D/ad/Tessarine/recovery" | grep corrupt)"
rm -rf "$D/nb.keep"; cp -r "$D/nb" "$D/nb.keep"; rm -rf "$D/nb"
out=$(printf '%s\n' "recover_note {\"key\":\"$k\"}" | T)
expect "recover_note" "ok {\"path\":\"$D/up/Documents/Tessarine/Recovered/a.note\",\"notebook\":null}" "$out"
[ -f "$D/ad/Tessarine/recovery/$k.json" ] && { echo "FAIL recovery file kept after recovery"; failures=$((failures + 1)); }
rm -rf "$D/nb"; mv "$D/nb.keep" "$D/nb"

# 8. Renames keep separators and Home; a taken title gets " (2)".
printf '%s\n' "create_note {\"notebookPath\":\"$D/nb\"}" | T >/dev/null
mv "$D/nb/Untitled.note" "$D/nb/Lecture.note"
printf '%s' '{"format":"tessarine-notebook","version":1,"separators":{"name":[{"after":"Lecture","id":"s1"}],"created":[{"after":"Lecture"},{"after":"Other"}]}}' >"$D/nb/.notebook_data"
mkdir -p "$D/ad/Tessarine"
printf '%s' '{"version":1,"items":[{"kind":"group","name":"G","id":"g1","items":[{"kind":"group","name":"H","id":"g2","items":[{"kind":"note","path":"'"$D/nb/Lecture.note"'"}]}]}]}' >"$D/ad/Tessarine/home.json"
out=$(printf '%s\n' "rename_note {\"path\":\"$D/nb/Lecture.note\",\"newTitle\":\"Lecture 2\"}" | T)
expect "rename_note" "ok \"$D/nb/Lecture 2.note\"" "$out"
expect "separators follow" "2" "$(grep -c '"after": "Lecture 2"' "$D/nb/.notebook_data")"
expect "home follows" "1" "$(grep -c "Lecture 2.note" "$D/ad/Tessarine/home.json")"
: >"$D/nb/Taken.note"
out=$(printf '%s\n' "rename_note {\"path\":\"$D/nb/Lecture 2.note\",\"newTitle\":\"Taken\"}" | T)
expect "taken title" "ok \"$D/nb/Taken (2).note\"" "$out"

# delete_note moves the note to the trash, never deleting it for good.
out=$(printf '%s\n' "delete_note {\"path\":\"$D/nb/Taken (2).note\"}" | XDG_DATA_HOME="$D/xdg" T)
expect "delete_note" "ok null" "$out"
[ -e "$D/nb/Taken (2).note" ] && { echo "FAIL deleted note still there"; failures=$((failures + 1)); }
expect "in the trash" "1" "$(ls "$D/xdg/Trash/files" 2>/dev/null | grep -c 'Taken (2).note')"

# 9. open_notebook lists .note files only; a corrupt one by its file dates.
o="$D/open"; mkdir -p "$o"
printf '%s\n' "create_note {\"notebookPath\":\"$o\"}" | T >/dev/null
mv "$o/Untitled.note" "$o/Untitled 4.note"
: >"$o/Note.NOTE"; : >"$o/notes.txt"; echo garbage >"$o/x.note"
out=$(printf '%s\n' "open_notebook {\"path\":\"$o\"}" | T)
expect "notes listed" "2" "$(echo "$out" | grep -o '"title":' | wc -l)"
expect_match "corrupt note dated by its file" '"title":"x","display_title":"x","created":"([^"]*)","modified":"\1"' "$out"
rm "$o/.notebook_data"
out=$(printf '%s\n' "open_notebook {\"path\":\"$o\"}" | T)
expect "not a notebook" 'err "not a notebook (missing .notebook_data)"' "$out"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "notes on disk as expected"
