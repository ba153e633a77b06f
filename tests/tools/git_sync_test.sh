#!/usr/bin/env bash
# Git sync through tn-invoke against a bare remote in a temporary folder:
# two clones merging one note, the managed files, the commit message, the
# folder check, sync off. The merge driver is the tessarine beside tn-invoke.
set -u
tool="$1"
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1)); fi
}
expect_match() { # name, regex, actual
  if ! [[ "$3" =~ $2 ]]; then echo "FAIL $1"; echo "  pattern: $2"; echo "  actual:  $3"; failures=$((failures + 1)); fi
}
T() { "$tool" --appdata "$D/ad" --localappdata "$D/la" --userprofile "$D/up" 2>>"$D/stderr"; }
settings() { # sync folder, or empty for off
  mkdir -p "$D/ad/Tessarine"
  if [ -n "$1" ]; then sync=true; dir=",\"git_sync_dir\":\"$1\""; else sync=false; dir=""; fi
  printf '{"version":2,"theme":"mix","autosave":true,"export_defaults":{"page_numbers":true,"title_headers":true,"export_date":false,"geometry_block":false},"git_sync":%s%s}' \
    "$sync" "$dir" >"$D/ad/Tessarine/settings.json"
}
# A note through the real save command: objects p1 and p2 at the given x.
save_note() { # path, x1, x2
  [ -e "$1" ] || : >"$1"
  local doc="{\"format\":\"tessarine-note\",\"version\":1,\"meta\":{\"created\":\"2025-01-31T09:05:07.250Z\",\"modified\":\"2025-01-31T09:05:07.250Z\",\"app_version\":\"1.0\"},\"canvas\":{\"objects\":[{\"type\":\"text\",\"id\":\"p1\",\"x\":$2,\"y\":0,\"z\":0,\"width\":10,\"blocks\":[]},{\"type\":\"text\",\"id\":\"p2\",\"x\":$3,\"y\":0,\"z\":0,\"width\":10,\"blocks\":[]}]}}"
  echo "save_note_info {\"payload\":{\"path\":\"$1\",\"title\":\"\",\"display_title\":\"\",\"empty_named\":false,\"created\":\"\",\"modified\":\"\",\"doc\":$doc,\"media\":{}}}" | T >/dev/null
}
xs() { unzip -p "$1" note.json | tr -d ' \n' | grep -o '"id":"p[12]"[^}]*"x":[0-9.]*' | sed 's/"id":"\(p[12]\)".*"x":\([0-9.]*\)/\1=\2/' | sort | tr '\n' ' '; }
clone() {
  git clone -q "$D/remote.git" "$D/$1" 2>/dev/null
  git -C "$D/$1" config user.name "$1"; git -C "$D/$1" config user.email "$1@example.invalid"
}

git init -q --bare -b main "$D/remote.git"
clone seed
mkdir -p "$D/seed/notes"
save_note "$D/seed/notes/lecture.note" 1 1
git -C "$D/seed" add -A && git -C "$D/seed" commit -q -m seed && git -C "$D/seed" push -q origin main
clone A; clone B

# 7. Sync off: the off status, and no git at all (no commit in A).
settings ""
expect "off" 'ok {"state":"off","code":"","detail":"","at":null,"conflicts":[]}' "$(echo 'git_sync_run {}' | T | grep '^ok')"

# 3. A then B, each changing another object of the note.
save_note "$D/A/notes/lecture.note" 10 1
save_note "$D/B/notes/lecture.note" 1 20
settings "$D/A"
out=$(echo 'git_sync_run {}' | T)
expect_match "A answers ok" '^ok \{"state":"ok","code":"","detail":"","at":"[0-9T:.+-]+","conflicts":\[\]\}$' "$(grep '^ok' <<<"$out")"
expect_match "A commit message" '^[0-9]{4}\. [0-9]{2}\. [0-9]{2}\. - [0-9]{2}:[0-9]{2}$' "$(git -C "$D/A" log -1 --format=%s)"
settings "$D/B"
out=$(echo 'git_sync_run {}' | T)
expect_match "B answers ok" '^ok \{"state":"ok"' "$(grep '^ok' <<<"$out")"
expect "B changed event" "event git-sync-changed [\"$D/B/notes/lecture.note\"]" "$(grep '^event git-sync-changed' <<<"$out")"
settings "$D/A"
echo 'git_sync_run {}' | T >/dev/null
expect "A holds both" "p1=10.0 p2=20.0 " "$(xs "$D/A/notes/lecture.note")"
expect "B holds both" "p1=10.0 p2=20.0 " "$(xs "$D/B/notes/lecture.note")"
expect "gitignore" "$(printf '# >>> Tessarine (managed)\n*.tmp\n*.pdf.part\n.notebook_data (*)\n.gitignore (*)\n.gitattributes (*)\n# <<< Tessarine\nEND')" "$(cat "$D/A/.gitignore"; echo END)"
before=$(stat -c %i:%Y "$D/A/.gitignore")
echo 'git_sync_run {}' | T >/dev/null
expect "second pass rewrites nothing" "$before" "$(stat -c %i:%Y "$D/A/.gitignore")"

# 5. One object changed in both clones: a conflict, resolved with theirs.
# (Each tn-invoke is a new process, so the time of the last good pass is unknown.)
save_note "$D/A/notes/lecture.note" 11 20
save_note "$D/B/notes/lecture.note" 12 20
settings "$D/A"; echo 'git_sync_run {}' | T >/dev/null
settings "$D/B"
out=$(echo 'git_sync_run {}' | T | grep '^ok')
expect_match "conflict" "^ok \\{\"state\":\"conflict\",\"code\":\"\",\"detail\":\"notes/lecture.note: 1 object\\(s\\) changed on both sides \\(p1\\)\",\"at\":null,\"conflicts\":\\[\\{\"path\":\"$D/B/notes/lecture.note\",\"name\":\"notes/lecture.note\",\"mine\":\"[^\"]+\",\"theirs\":\"[^\"]+\",\"is_note\":true\\}\\]\\}$" "$out"
expect "work tree holds mine" "p1=12.0 p2=20.0 " "$(xs "$D/B/notes/lecture.note")"
save_note "$D/B/notes/lecture.note" 13 20
note="$D/B/notes/lecture.note"
out=$(printf '%s\n' "git_sync_resolve {\"path\":\"$note\",\"keep\":\"Mine\"}" \
  "git_sync_resolve {\"path\":\"$note\",\"keep\":\"theirs\"}" \
  "git_sync_resolve {\"path\":\"$note\",\"keep\":\"theirs\"}" | T | grep -v '^event')
expect_match "resolve answers" '^err "Unknown choice."
ok \{"state":"syncing",[^]]*"conflicts":\[\]\}
err "This file has no conflict anymore."$' "$out"
expect "copy of my edits" "p1=13.0 p2=20.0 " "$(xs "$D/B/notes/lecture (my edits).note")"
out=$(echo 'git_sync_run {}' | T | grep '^ok')
expect_match "merge completed" '^ok \{"state":"ok"' "$out"
expect "nothing left to push" "0" "$(git -C "$D/B" rev-list --count origin/main..HEAD)"

# 6. The folder check.
out=$(printf '%s\n' "git_sync_check {\"folder\":\"$D/missing\"}" | T)
expect "missing folder" "ok {\"code\":\"folder-missing\",\"detail\":\"$D/missing\",\"remote\":\"\"}" "$out"
git -C "$D/A" remote set-url origin "https://me:s3cret@example.invalid/r.git"
expect "remote without credentials" 'ok {"code":"","detail":"","remote":"https://example.invalid/r.git"}' \
  "$(echo "git_sync_check {\"folder\":\"$D/A\"}" | T)"
mkdir -p "$D/nogit"
expect "no git" "ok {\"code\":\"no-git\",\"detail\":\"\",\"remote\":\"\"}" \
  "$(echo "git_sync_check {\"folder\":\"$D/A\"}" | PATH="$D/nogit" T)"

if [ $failures -ne 0 ]; then cat "$D/stderr"; exit 1; fi
echo "git sync through tn-invoke as expected"
