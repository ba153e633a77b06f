#!/usr/bin/env bash
# Markdown export through tn-invoke on the Markdown fixture notes, each run in
# a fresh folder: exact texts, the geometry block, and merged notes.
set -u
tool="$1"
fixtures="$2"
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0
T() { "$tool" --appdata "$D/ad" --localappdata "$D/la" --userprofile "$D/up" 2>"$D/stderr"; }
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1)); fi
}
bash "$fixtures/make_notes.sh" "$D/n"
N="$D/n"
export_args() { # note, dest, format, geometry
  echo "{\"args\":{\"notePath\":\"$1\",\"dest\":\"$2\",\"format\":\"$3\",\"pageNumbers\":false,\"titleHeader\":null,\"exportDate\":false,\"geometryBlock\":$4}}"
}

# 1. A short note: the exact text, ending in the escaped "2\*3" and a blank line.
out=$(echo "export_note $(export_args "$N/Week 1.note" "$D/out/Week 1.md" md false)" | T)
expect "export answer" "ok null" "$out"
expect "no stderr" "" "$(cat "$D/stderr")"
expected='<!--tn:doc v=1 note="Week 1" created=2025-03-07-->

<!--tn:text id=t1 label="Intro" role=heading rel="top-left" size=medium-->
<span ow="s:16">**Intro**</span>

alpha

Costs \$5 or \$6, 2\*3
'
expect "week 1 text" "$(printf '%s\n' "$expected" | od -c)" "$(od -c <"$D/out/Week 1.md")"

# 2. A blank window with the geometry block: the last four lines.
out=$(echo "export_note $(export_args "$N/Blank.note" "$D/out/deep/Blank.md" ai true)" | T)
expect "blank answer" "ok null" "$out"
expect "geometry tail" '<!--tn:geometry-->
```tn-geo
{"v":1,"defaults":{"font":"Segoe UI","size":11.0},"objects":[{"empty":true,"id":"t1","w":320.0,"x":40.0,"y":60.0,"z":2}]}
```' "$(tail -n 4 "$D/out/deep/Blank.md")"

# 3. Two notes merged: A, the separator, B; "ai" gives the same bytes.
merged() { # format, dest
  echo "export_notes_merged {\"args\":{\"notePaths\":[\"$N/Week 1.note\",\"$N/Blank.note\"],\"dest\":\"$2\",\"format\":\"$1\",\"pageNumbers\":false,\"exportDate\":false,\"geometryBlock\":false}}" | T
}
expect "merged md" "ok null" "$(merged md "$D/out/m.md")"
expect "merged ai" "ok null" "$(merged ai "$D/out/m.ai.md")"
echo "export_note $(export_args "$N/Blank.note" "$D/out/b.md" md false)" | T >/dev/null
{ cat "$D/out/Week 1.md"; printf '\n\n---\n\n'; cat "$D/out/b.md"; } >"$D/joined"
expect "merged bytes" "same" "$(cmp -s "$D/joined" "$D/out/m.md" && echo same || echo differ)"
expect "ai bytes" "same" "$(cmp -s "$D/out/m.md" "$D/out/m.ai.md" && echo same || echo differ)"

# 4. An unknown format writes nothing.
out=$(echo "export_note $(export_args "$N/Week 1.note" "$D/out/x.md" MD false)" | T)
expect "upper-case format" 'err "unknown format MD"' "$out"
expect "no file" "no" "$([ -e "$D/out/x.md" ] && echo yes || echo no)"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all markdown export checks passed"
