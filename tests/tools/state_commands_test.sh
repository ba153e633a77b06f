#!/usr/bin/env bash
# Settings, view state, update notes, Home and detection through tn-invoke,
# each run on fresh application folders.
set -u
tool="$1"
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0
A="$D/ad"; L="$D/la"; U="$D/up"
T() { "$tool" --appdata "$A" --localappdata "$L" --userprofile "$U" 2>>"$D/stderr"; }
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1)); fi
}
fresh() { rm -rf "$A" "$L" "$U"; mkdir -p "$U"; }
S="$A/Tessarine"
defaults='{"version":2,"theme":"mix","autosave":true,"export_defaults":{"page_numbers":true,"title_headers":true,"export_date":false,"geometry_block":false},"update_on_exit":true,"autostart":false,"tray":false,"welcome_dismissed":false,"study_prompted":false,"moodle_enabled":false,"git_sync":false,"pdf_copies":false,"pdf_copies_slides":false,"pen_enabled":true,"pen_always_draws":true,"pen_pressure":true,"palm_rejection":true,"invert_horizontal_scroll":false,"calendar_enabled":true,"title_auto_hide":true,"title_autohide_mode":null,"title_collapsed":false,"sidebar_auto_hide":false,"sidebar_autohide_mode":null,"ribbon_actions_collapsed":false,"home_tile_size":168}'

# Settings: defaults without a file, a damaged file moved aside, migration.
fresh
expect "defaults" "ok $defaults" "$(echo 'get_settings {}' | T)"
expect "folders made, no settings.json" "backups icons index recovery" "$(ls "$S" | tr '\n' ' ' | sed 's/ $//')"
echo '{}' >"$S/settings.json"
expect "{} reads as defaults" "ok $defaults" "$(echo 'get_settings {}' | T)"
expect "{} moved aside" "1" "$(ls "$S" | grep -cE '^settings\.json\.corrupt-[0-9]{14}$')"
printf '{"version":1,"theme":"mix","autosave":true,"export_defaults":{"page_numbers":true,"title_headers":true,"export_date":false,"geometry_block":false},"update_on_exit":false}' >"$S/settings.json"
expect "version 1 migrated" "ok $defaults" "$(echo 'get_settings {}' | T)"
expect "migration written" '  "version": 2,|  "update_on_exit": true,' "$(grep -E '"(version|update_on_exit)"' "$S/settings.json" | tr '\n' '|' | sed 's/|$//')"
expect "last byte" "}" "$(tail -c 1 "$S/settings.json")"

# save_settings clamps the tile size; a failed write answers the writer's error.
for pair in 50:112 400:240 200:200; do
  given=${pair%%:*}; stored=${pair##*:}
  echo "save_settings {\"settings\":${defaults/\"home_tile_size\":168/\"home_tile_size\":$given}}" | T >/dev/null
  expect "tile size $given" "  \"home_tile_size\": $stored" "$(grep home_tile_size "$S/settings.json")"
done
rm "$S/settings.json"; mkdir "$S/settings.json"
out=$(echo "save_settings {\"settings\":$defaults}" | T)
expect "write over a folder fails" "err" "${out%% *}"
[ -d "$S/settings.json" ] || { echo "FAIL folder replaced"; failures=$((failures + 1)); }

# Cameras: at most 300, the smallest other key evicted.
fresh
for i in $(seq -w 0 300); do echo "set_notebook_view {\"path\":\"/nb\",\"note\":\"n$i\",\"cam\":[1,2,3]}"; done | T >/dev/null
expect "300 cameras" "300" "$(grep -c '"n[0-9]\{3\}": \[' "$S/ui-state.json")"
expect "n000 gone" "0" "$(grep -c '"n000"' "$S/ui-state.json")"
echo 'set_notebook_view {"path":"/nb","note":"a","cam":[1,2,3]}' | T >/dev/null
expect "a kept, n001 gone" "1 0" "$(grep -c '"a": \[' "$S/ui-state.json") $(grep -c '"n001"' "$S/ui-state.json")"
before=$(md5sum <"$S/ui-state.json")
out=$(printf '%s\n' 'set_notebook_view {"path":"/nb","note":"b","cam":[1,2]}' | T)
short='err "invalid args `cam` for command `set_notebook_view`: invalid length 2'
expect "short camera" "$short" "${out:0:${#short}}"
expect "ui-state unchanged" "$before" "$(md5sum <"$S/ui-state.json")"
mkdir -p "$U/nb" && echo '{"format":"tessarine-notebook","version":1}' >"$U/nb/.notebook_data"
echo "set_notebook_ui {\"path\":\"$U/nb\",\"nbUi\":{\"sort\":\"  \",\"sidebar_width\":200,\"sidebar_collapsed\":false}}" | T >/dev/null
expect "sort as sent in ui-state" '"sort": "  ",' "$(grep -o '"sort": "  ",' "$S/ui-state.json")"
expect "sort trimmed in notebook data" '"sort": "name"' "$(grep -o '"sort": "[a-z]*"' "$U/nb/.notebook_data")"
expect "window before any save" 'ok {"x":0,"y":0,"w":0,"h":0,"maximized":false}' "$(echo 'get_window_state {}' | T)"

# Update notes.
fresh
expect "record" "ok null" "$(echo 'record_update_note {"version":" 1.2.0 ","notes":"x","date":"d"}' | T)"
expect "alone in history" 'ok [{"version":"1.2.0","notes":"x","date":"d"}]' "$(echo 'update_note_history {}' | T)"
expect "pending" '"version": "1.2.0",' "$(grep -A1 '"pending"' "$S/updates.json" | tail -1 | sed 's/^ *//')"
echo 'record_update_note {"version":"1.3.28","notes":"new","date":"d2"}' | T >/dev/null
expect "announced once" $'ok {"version":"1.3.28","notes":"new","date":"d2"}\nok null' \
  "$(printf '%s\n' 'take_update_announcement {}' 'take_update_announcement {}' | T)"

# Home: paired groups and gaps, a.NOTE skipped, a missing notebook tile.
fresh
home='{"version":1,"items":[{"kind":"group","name":"G","items":[{"kind":"notebook","path":"/x/Exercises/Intro - Exercises"}],"id":"g1","pair":"p1","gaps":[]},{"kind":"group","name":"P","items":[{"kind":"notebook","path":"/x/Lectures/Algebra"},{"kind":"notebook","path":"/x/Lectures/Stats"}],"id":"p1","pair":"g1","gaps":[]}]}'
mkdir -p "$D/x/Exercises/Stats - Exercises" "$D/x/Exercises/Algebra - Exercises"
home=${home//\/x\//$D/x/}
echo "save_home {\"home\":$home}" | T >/dev/null
out=$(echo "add_to_home {\"paths\":[\"$D/x/Exercises/Stats - Exercises\",\"$D/x/a.NOTE\"],\"makeNotebook\":true}" | T)
expect "beside its companion" "\"items\":[{\"kind\":\"notebook\",\"path\":\"$D/x/Exercises/Intro - Exercises\"},{\"kind\":\"notebook\",\"path\":\"$D/x/Exercises/Stats - Exercises\"}],\"id\":\"g1\",\"pair\":\"p1\",\"gaps\":[]" "$(echo "$out" | grep -o '"items":\[{"kind":"notebook","path":"[^]]*\],"id":"g1","pair":"p1","gaps":\[[0-9,]*\]')"
expect "a.NOTE skipped" "0" "$(echo "$out" | grep -c 'a.NOTE')"
echo "save_home {\"home\":$home}" | T >/dev/null
out=$(echo "add_to_home {\"paths\":[\"$D/x/Exercises/Algebra - Exercises\"],\"makeNotebook\":true}" | T)
expect "taken row: new row below" '"id":"g1","pair":"p1","gaps":[1]' "$(echo "$out" | grep -o '"id":"g1","pair":"p1","gaps":\[[0-9,]*\]')"
three='{"version":1,"items":[{"kind":"group","name":"R","items":[{"kind":"note","path":"/A.note"},{"kind":"note","path":"/B.note"},{"kind":"note","path":"/C.note"}],"id":"r","gaps":[1]},{"kind":"group","name":"S","items":[{"kind":"note","path":"/only.note"}],"id":"s"},{"kind":"group","name":"Q","items":[{"kind":"note","path":"/q.note"}],"id":"q","pair":"s"}]}'
echo "save_home {\"home\":$three}" | T >/dev/null
expect "remove: place becomes a gap" 'ok {"version":1,"items":[{"kind":"group","name":"R","items":[{"kind":"note","path":"/A.note"},{"kind":"note","path":"/C.note"}],"id":"r","gaps":[1,2]},{"kind":"group","name":"S","items":[{"kind":"note","path":"/only.note"}],"id":"s"},{"kind":"group","name":"Q","items":[{"kind":"note","path":"/q.note"}],"id":"q","pair":"s"}]}' \
  "$(echo 'remove_from_home {"path":"/B.note"}' | T)"
expect "remove: empty group and its partner's pair" 'ok {"version":1,"items":[{"kind":"group","name":"R","items":[{"kind":"note","path":"/A.note"},{"kind":"note","path":"/C.note"}],"id":"r","gaps":[1,2]},{"kind":"group","name":"Q","items":[{"kind":"note","path":"/q.note"}],"id":"q"}]}' \
  "$(echo 'remove_from_home {"path":"/only.note"}' | T)"
mkdir -p "$D/plain"
echo "save_home {\"home\":{\"version\":1,\"items\":[{\"kind\":\"notebook\",\"path\":\"$D/plain\"}]}}" | T >/dev/null
expect "missing notebook tile" "ok [{\"kind\":\"notebook\",\"path\":\"$D/plain\",\"name\":\"plain\",\"description\":null,\"cover_png_base64\":null,\"missing\":true,\"group_name\":null,\"group_items\":null,\"collapsed\":false}]" \
  "$(echo 'get_home_tiles {}' | T)"

# Detection over a prepared profile.
fresh
nbd='{"format":"tessarine-notebook","version":1}'
mkdir -p "$U/nb" "$U/loose" "$U/node_modules/x" "$U/.config/Tessarine/backups" "$D/outside"
echo "$nbd" >"$U/nb/.notebook_data"; : >"$U/nb/1.note"; : >"$U/nb/2.note"; : >"$U/nb/3.note"
: >"$U/loose/a.note"; : >"$U/loose/B.NOTE"
echo "$nbd" >"$U/node_modules/x/.notebook_data"; : >"$U/.config/Tessarine/backups/z.note"
echo "$nbd" >"$D/outside/.notebook_data"; ln -s "$D/outside" "$U/ln"
out=$(echo 'detect_notes {}' | T)
expect "first progress" "event detect-progress {\"walked\":0,\"found\":0,\"path\":\"$U\"}" "$(echo "$out" | head -1)"
answer=$(echo "$out" | grep '^ok ' | sed 's/^ok \[//; s/\]$//; s/},{/}\n{/g' | sort)
expected=$(printf '%s\n' "{\"kind\":\"notebook\",\"path\":\"$U/nb\",\"name\":\"nb\",\"ignored\":false}" \
  "{\"kind\":\"notebook\",\"path\":\"$U/ln\",\"name\":\"ln\",\"ignored\":false}" \
  "{\"kind\":\"note\",\"path\":\"$U/loose/a.note\",\"name\":\"a\",\"ignored\":false}" \
  "{\"kind\":\"note\",\"path\":\"$U/loose/B.NOTE\",\"name\":\"B\",\"ignored\":false}" | sort)
expect "detected" "$expected" "$answer"
out=$(printf '%s\n' "apply_detect {\"add\":[{\"kind\":\"notebook\",\"path\":\"$U/nb\",\"name\":\"nb\",\"ignored\":false}],\"ignore\":[\"$U/ln\"]}" 'detect_notes {}' | T)
last=$(echo "$out" | tail -1)
expect "on Home: not listed; ignored: flagged" "0 1" "$(echo "$last" | grep -c "\"path\":\"$U/nb\"") $(echo "$last" | grep -c "\"path\":\"$U/ln\",\"name\":\"ln\",\"ignored\":true")"

# Recent notes per Home path: newest first; an unreadable path has none.
mkdir -p "$U/r"; : >"$U/r/old.note"; touch -d '2020-01-01' "$U/r/old.note"; : >"$U/r/new.note"
expect "recent notes" "ok {\"$U/none\":[],\"$U/r\":[{\"path\":\"$U/r/new.note\",\"title\":\"new\"" \
  "$(echo "home_recent {\"paths\":[\"$U/r\",\"$U/none\"]}" | T | sed 's/,"modified":.*//')"

# Study presets: the info, an unknown id, a second run that creates nothing.
fresh
out=$(echo 'study_preset_info {"presetId":"korvel-aerospace"}' | T)
head='ok {"name":"KORVEL Aerospace (Bachelor, semester 1)","notebooks":["Lectures/Advanced Math 1",'
expect "preset info" "$head" "${out:0:${#head}}"
expect "thumbnail and default root" "1 1" "$(echo "$out" | grep -c '"thumbnail_data_url":"data:image/png;base64,') $(echo "$out" | grep -c "\"default_root\":\"$U/KORVEL\"}$")"
expect "unknown preset" 'err "Unknown study preset: Korvel-Aerospace"' "$(echo 'study_preset_info {"presetId":"Korvel-Aerospace"}' | T)"
create='create_study_preset {"presetId":"korvel-aerospace","root":"","createFolders":true}'
echo "$create" | T >/dev/null
home_before=$(cat "$S/home.json")
out=$(echo "$create" | T)
expect "second run creates nothing" '"created_notebooks":[],"created_folders":[]' "$(echo "$out" | grep -o '"created_notebooks":\[\],"created_folders":\[\]')"
expect "skips data then exercise folders" "7 7" "$(echo "$out" | grep -o '/.notebook_data"' | wc -l) $(echo "$out" | grep -o "$U/KORVEL/Exercises/[^\"]*\"" | wc -l)"
expect "Home lists the notebooks once" "$home_before" "$(cat "$S/home.json")"
expect "seven on Home" "7" "$(grep -c '"kind": "notebook"' "$S/home.json")"

# Checklist.
fresh
expect "empty checklist saved" "ok null" "$(echo 'checklist_save {"json":"{\"version\":1,\"items\":[]}"}' | T)"
expect "file holds the heading" "$(printf '# Checklist\n\n' | od -c)" "$(od -c <"$S/checklist.md")"
expect "missing items refused" 'err "missing field `items` at line 1 column 13"' "$(echo 'checklist_save {"json":"{\"version\":1}"}' | T)"
expect "file unchanged" "$(printf '# Checklist\n\n' | od -c)" "$(od -c <"$S/checklist.md")"
rm "$S/checklist.md"
printf '{"version":1,"items":[{"id":"7","text":"old","done":false}]}' >"$S/checklist.json"
out=$(echo 'checklist_load {}' | T)
expect "legacy answered" "1" "$(echo "$out" | grep -c '\\"id\\": \\"7\\"')"
expect "legacy migrated and removed" "- [ ] old|no json" "$(tail -1 "$S/checklist.md")|$([ -e "$S/checklist.json" ] && echo json || echo no json)"

if [ $failures -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "state commands as expected"
