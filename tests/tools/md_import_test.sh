#!/usr/bin/env bash
# The Markdown import through tn-invoke on the hand-written fixtures, each
# case in a fresh destination folder; the written notes are read back with
# unzip and python3.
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
import() { # source, destination folder
  echo "import_markdown {\"src\":\"$1\",\"destDir\":\"$2\"}" | T
}
# One line per canvas object: id type x y z and width/height where the kind has them.
objects() { # note file
  unzip -p "$1" note.json | python3 -c '
import json, sys
for o in json.load(sys.stdin)["canvas"]["objects"]:
    size = " %gx%g" % (o["width"], o["height"]) if o["type"] == "image" else (" w%g" % o["width"] if o["type"] == "text" else "")
    print("%s %s %g %g z%d%s" % (o["id"], o["type"], o["x"], o["y"], o["z"], size))'
}
runs() { # note file, object index: the texts of its runs, as JSON
  unzip -p "$1" note.json | python3 -c '
import json, sys
o = json.load(sys.stdin)["canvas"]["objects"][int(sys.argv[1])]
print(json.dumps([r["text"] for b in o["blocks"] for r in b["runs"]]))' "$2"
}
count() { find "$1" -mindepth 1 2>/dev/null | wc -l; }

# A marked file without geometry: mark order, 24 px apart from (48, 48).
out=$(import "$fixtures/no_geometry.md" "$D/a")
expect "no geometry answer" "ok {\"path\":\"$D/a/Sketches.note\",\"warnings\":[\"These drawings were not imported because this file has no geometry for them: d1\",\"These images have no picture data. Export with the geometry block to keep the pixels: i1\"]}" "$out"
list=$(objects "$D/a/Sketches.note")
expect "t1 placed" "t1 text 48 48 z1 w480" "$(echo "$list" | sed -n 1p)"
i1=$(echo "$list" | sed -n 2p)
expect "i1 placed" "i1 image 48 z2 300x200" "$(echo "$i1" | awk '{print $1, $2, $3, $5, $6}')"
# The window's content is at least 24 px high, and 24 px lie between the two.
expect "i1 below t1" "yes" "$(echo "$i1" | awk '{print ($4 >= 96) ? "yes" : "no"}')"

# Failures write nothing.
out=$(printf '%s\n' \
  "import_markdown {\"src\":\"$fixtures/latin1.md\",\"destDir\":\"$D/f\"}" \
  "import_markdown {\"src\":\"$fixtures/no_header.md\",\"destDir\":\"$D/f\"}" \
  "import_markdown {\"src\":\"$D/missing.md\",\"destDir\":\"$D/f\"}" \
  "import_markdown {\"src\":\"$fixtures\",\"destDir\":\"$D/f\"}" \
  "import_markdown {\"destDir\":\"$D/f\"}" | T)
expect "failures" 'err "stream did not contain valid UTF-8"
err "This Markdown file has Tessarine marks but no header, so it was not imported."
err "No such file or directory (os error 2)"
err "Is a directory (os error 21)"
err "invalid args `src` for command `import_markdown`: command import_markdown missing required key src"' "$out"
expect "failures write nothing" "0" "$(count "$D/f")"

# An unreadable geometry block still writes the note.
out=$(import "$fixtures/bad_geometry.md" "$D/g")
expect "bad geometry" "ok {\"path\":\"$D/g/Broken block.note\",\"warnings\":[\"The geometry block could not be read, so positions and drawings may be missing. Drawings left out: d1.\"]}" "$out"
expect "bad geometry keeps t1" "t1 text 48 48 z1 w480" "$(objects "$D/g/Broken block.note")"

# Names: the stem without ".ai", then a free name; the header's title trimmed.
out=$(printf '%s\n' \
  "import_markdown {\"src\":\"$fixtures/notes.ai.md\",\"destDir\":\"$D/n\"}" \
  "import_markdown {\"src\":\"$fixtures/notes.ai.md\",\"destDir\":\"$D/n\"}" \
  "import_markdown {\"src\":\"$fixtures/week3_bom.md\",\"destDir\":\"$D/n\"}" | T)
expect "names" "ok {\"path\":\"$D/n/notes.note\",\"warnings\":[]}
ok {\"path\":\"$D/n/notes (2).note\",\"warnings\":[]}
ok {\"path\":\"$D/n/Week 3.note\",\"warnings\":[]}" "$out"
expect "byte order mark" "$(runs "$D/n/notes.note" 0)" "$(runs "$D/n/Week 3.note" 0)"

# A merged export: the first note only.
out=$(import "$fixtures/merged.md" "$D/m")
expect "merged" "ok {\"path\":\"$D/m/A.note\",\"warnings\":[\"Only the first note in this file was imported.\"]}" "$out"
expect "merged text" '["First"]' "$(runs "$D/m/A.note" 0)"

# Plain Markdown: one window holding the trimmed text unparsed.
out=$(import "$fixtures/plain.md" "$D/p")
expect "plain" "ok {\"path\":\"$D/p/plain.note\",\"warnings\":[]}" "$out"
expect "plain window" "t1 text 48 48 z1 w480" "$(objects "$D/p/plain.note")"
expect "plain run" '["# Notes\n\n*keep*"]' "$(runs "$D/p/plain.note" 0)"
out=$(import "$fixtures/blank.md" "$D/p")
expect "blank" "ok {\"path\":\"$D/p/blank.note\",\"warnings\":[]}" "$out"
expect "blank has no objects" "" "$(objects "$D/p/blank.note")"

# A merged export written by the exporter: the first note comes back whole.
out=$(printf '%s\n' \
  "export_notes_merged {\"args\":{\"notePaths\":[\"$D/p/plain.note\",\"$D/a/Sketches.note\"],\"dest\":\"$D/m2/both.md\",\"format\":\"md\",\"pageNumbers\":false,\"exportDate\":false,\"geometryBlock\":true}}" \
  "import_markdown {\"src\":\"$D/m2/both.md\",\"destDir\":\"$D/m2/back\"}" | T)
expect "merged export" "ok null
ok {\"path\":\"$D/m2/back/plain.note\",\"warnings\":[\"Only the first note in this file was imported.\"]}" "$out"
expect "merged export text" "$(runs "$D/p/plain.note" 0)" "$(runs "$D/m2/back/plain.note" 0)"
expect "merged export window" "t1 text 48 48 z1 w480" "$(objects "$D/m2/back/plain.note")"

# The round trip fixture: everything but the PDF object and the file.
out=$(import "$fixtures/Lecture.md" "$D/back")
expect "lecture" "ok {\"path\":\"$D/back/Lecture.note\",\"warnings\":[\"PDF objects were not imported because Markdown does not contain the file: p1\",\"Attached files were not imported because Markdown does not contain them: f1\"]}" "$out"
expect "lecture objects" "t1 text 40 40 z1 w400
i1 image 500 40 z2 100x50
d1 drawing 40 400 z3
d2 drawing 40 412 z4
d3 drawing 200 400 z5
a1 drawing 0 0 z6" "$(objects "$D/back/Lecture.note")"
expect "no stderr" "" "$(cat "$D/stderr")"

if [ $failures -ne 0 ]; then echo "$failures failures"; exit 1; fi
echo "all Markdown import checks passed"
