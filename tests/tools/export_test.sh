#!/usr/bin/env bash
# Native PDF export through tn-invoke on the fixture notes, each case in a
# fresh folder, checked with qpdf and poppler's tools.
set -u
tool="$1"
fixtures="$2"
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0
# A print page but no browser to print it with: the built-in writer runs.
mkdir -p "$D/print" && echo '<!doctype html>' >"$D/print/print.html"
T() {
  env PATH=/nonexistent TESSARINE_PRINT_DIST="$D/print" \
    "$tool" --appdata "$D/ad" --localappdata "$D/la" --userprofile "$D/up" 2>"$D/stderr"
}
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1)); fi
}
contains() { # name, needle, haystack
  if [[ "$3" != *"$2"* ]]; then echo "FAIL $1: no \"$2\" in:"; echo "$3" | head -20; failures=$((failures + 1)); fi
}
bash "$fixtures/make_notes.sh" "$D/n"
N="$D/n"
export_args() { # note, dest, header-json
  echo "{\"args\":{\"notePath\":\"$1\",\"dest\":\"$2\",\"format\":\"pdf\",\"pageNumbers\":true,\"titleHeader\":$3,\"exportDate\":false,\"geometryBlock\":false}}"
}
pixel() { # ppm-file x y -> #rrggbb
  python3 - "$@" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
header = data.split(b'\n', 3)
w, h = map(int, header[1].split())
x, y = int(sys.argv[2]), int(sys.argv[3])
i = (y * w + x) * 3
print('%d %d #%02x%02x%02x' % ((w, h) + tuple(header[3][i:i + 3])))
PY
}

# 1. One note, browser road off: the built-in writer, a clean A4 PDF.
out=$(echo "export_note $(export_args "$N/Week 1.note" "$D/out/Week 1.pdf" '"Week 1"')" | TESSARINE_RENDER=0 T)
expect "export answer" "ok null" "$out"
expect "stderr road off" "tessarine-render: tessarine-render is turned off; using the built-in exporter" "$(cat "$D/stderr")"
qpdf --check "$D/out/Week 1.pdf" >"$D/qpdf" 2>&1; expect "qpdf exit" "0" "$?"
contains "qpdf" "No syntax or stream encoding errors found" "$(cat "$D/qpdf")"
info=$(pdfinfo "$D/out/Week 1.pdf")
contains "title" "Title:           Week 1" "$info"
contains "pages" "Pages:           1" "$info"
contains "size" "Page size:       595.276 x 841.89 pts (A4)" "$info"
expect "fonts" "Type 1 WinAnsi no" "$(pdffonts "$D/out/Week 1.pdf" | tail -n +3 | awk '{print $2, $3, $4, $5}' | sort -u)"
text=$(pdftotext -raw "$D/out/Week 1.pdf" -)
contains "words" "Vectors have a size and a direction" "$text"
contains "header" "Week 1" "$text"
contains "page number" "1 / 1" "$text"
out=$(echo "export_note $(export_args "$N/Week 1.note" "$D/out/h.pdf" '"Ő 🙂"')" | T)
expect "unset road" "tessarine-render: no Chrome or Edge to print with; using the built-in exporter" "$(cat "$D/stderr")"
contains "winansi header" "Ö ?" "$(pdftotext -raw "$D/out/h.pdf" -)"

# 2. A red filled rectangle at (100, 100), 200 x 100, no title block.
echo "export_note $(export_args "$N/Red.note" "$D/out/Red.pdf" '""')" | T >/dev/null
pdftoppm -r 96 -f 1 -l 1 "$D/out/Red.pdf" "$D/red"
ppm=$(ls "$D"/red*.ppm)
expect "red inside" "794 1123 #ff0000" "$(pixel "$ppm" 140 90)"
expect "white outside" "794 1123 #ffffff" "$(pixel "$ppm" 140 200)"

# 3. A 2-page note and a 3-page landscape note merged: numbers run through.
echo "export_notes_merged {\"args\":{\"notePaths\":[\"$N/Two.note\",\"$N/Three.note\"],\"dest\":\"$D/out/m.pdf\",\"format\":\"pdf\",\"pageNumbers\":true,\"exportDate\":false,\"geometryBlock\":false}}" | T >/dev/null
contains "merged pages" "Pages:           5" "$(pdfinfo "$D/out/m.pdf")"
sizes=$(pdfinfo -f 1 -l 5 "$D/out/m.pdf" | grep '^Page .*size:' | sed 's/.*size: *//' | tr '\n' '|')
expect "merged sizes" "595.276 x 841.89 pts (A4)|595.276 x 841.89 pts (A4)|841.89 x 595.276 pts (A4)|841.89 x 595.276 pts (A4)|841.89 x 595.276 pts (A4)|" "$sizes"
merged=$(pdftotext -raw "$D/out/m.pdf" -)
for k in 1 2 3 4 5; do contains "merged number $k" "$k / 5" "$merged"; done
contains "merged heads second note" "Three" "$merged"

# 4. Preview boxes.
out=$(printf '%s\n' "compute_pdf_pages {\"notePath\":\"$N/Empty.note\"}" 'compute_pdf_pages {}' | T)
expect "empty note pages" 'ok [{"x":0.0,"y":0.0,"w":714.0,"h":1002.0,"scale":1.0,"ox":0.0,"oy":0.0,"clip":false}]
err "invalid args `notePath` for command `compute_pdf_pages`: command compute_pdf_pages missing required key notePath"' "$out"

# 5. Failures lose nothing.
out=$(echo "export_note {\"args\":{\"notePath\":\"$N/Week 1.note\",\"dest\":\"$D/out/upper.pdf\",\"format\":\"PDF\",\"pageNumbers\":true,\"exportDate\":false,\"geometryBlock\":false}}" | T)
expect "upper-case format" 'err "unknown format PDF"' "$out"
expect "no file for PDF" "no" "$([ -e "$D/out/upper.pdf" ] && echo yes || echo no)"
expect "no stderr for PDF" "" "$(cat "$D/stderr")"
before=$(sha256sum "$D/out/m.pdf")
out=$(echo "export_notes_merged {\"args\":{\"notePaths\":[\"$N/Two.note\",\"$N/Broken.note\"],\"dest\":\"$D/out/m.pdf\",\"format\":\"pdf\",\"pageNumbers\":true,\"exportDate\":false,\"geometryBlock\":false}}" | T)
contains "unreadable note" "err \"parse $N/Broken.note" "$out"
expect "dest kept" "$before" "$(sha256sum "$D/out/m.pdf")"
mkdir -p "$D/old.md"; : >"$D/notes.md.bak"
out=$(printf '%s\n' "open_exported {\"path\":\"$D/old.md\"}" "open_exported {\"path\":\"$D/notes.md.bak\"}" | T)
expect "open_exported refuses" 'err "Not an exported file."
err "Not an exported file."' "$out"

# 6. Summary PDFs.
out=$(echo "write_summary_pdf {\"title\":\"\",\"body\":\"\",\"dest\":\"$D/out/b.pdf\"}" | T)
expect "summary answer" "ok null" "$out"
info=$(pdfinfo "$D/out/b.pdf")
contains "brief title" "Title:           Brief" "$info"
contains "brief pages" "Pages:           1" "$info"
contains "brief number" "1 / 1" "$(pdftotext -raw "$D/out/b.pdf" -)"
body=$(for i in $(seq 1 60); do printf 'word%s\\n' "$i"; done)
echo "write_summary_pdf {\"title\":\"Revision\",\"body\":\"$body\",\"dest\":\"$D/out/s.pdf\"}" | T >/dev/null
contains "sixty lines pages" "Pages:           2" "$(pdfinfo "$D/out/s.pdf")"
summary=$(pdftotext -raw "$D/out/s.pdf" -)
contains "sixty lines first" "1 / 2" "$summary"
contains "sixty lines second" "2 / 2" "$summary"
qpdf --check "$D/out/s.pdf" >/dev/null 2>&1; expect "summary qpdf" "0" "$?"

[ "$failures" -eq 0 ] && echo "export checks passed"
exit "$failures"
