#!/usr/bin/env bash
# Search across notes and the recent notes of Home through tn-invoke: the
# index files, the PDF text cache filled by the background job, failures.
set -u
tool="$1"
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0
T() { TMPDIR="$D/tmp" "$tool" --appdata "$D/ad" --localappdata "$D/la" --userprofile "$D/up" 2>>"$D/stderr"; }
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1)); fi
}
expect_match() { # name, regex, actual
  if ! [[ "$3" =~ $2 ]]; then echo "FAIL $1"; echo "  pattern: $2"; echo "  actual:  $3"; failures=$((failures + 1)); fi
}
answers() { grep -E '^(ok|err) ' || true; }
# Runs one command and keeps the output until the PDF index job it may start
# has reported "done" (or 10 s passed).
T_until_indexed() { # command-line, output-file
  ( echo "$1"
    for _ in $(seq 100); do grep -q '"state":"done"' "$2" 2>/dev/null && break; sleep 0.1; done ) | T >"$2"
}

# make_pdf <font-size> <page text>...: a valid PDF, one line of text per page.
make_pdf() {
  local LC_ALL=C size="$1"; shift
  local n=$# objs=() kids="" i=0 t
  for t in "$@"; do kids+="$((4 + 2 * i)) 0 R "; i=$((i + 1)); done
  objs+=("<< /Type /Catalog /Pages 2 0 R >>" "<< /Type /Pages /Kids [$kids] /Count $n >>")
  objs+=("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
  i=0
  for t in "$@"; do
    local s="BT /F1 $size Tf 10 700 Td ($t) Tj ET"
    objs+=("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents $((5 + 2 * i)) 0 R >>")
    objs+=("<< /Length ${#s} >>"$'\n'"stream"$'\n'"$s"$'\n'"endstream")
    i=$((i + 1))
  done
  local pdf="%PDF-1.4"$'\n' offsets=() k
  for k in "${!objs[@]}"; do
    offsets+=("${#pdf}")
    pdf+="$((k + 1)) 0 obj"$'\n'"${objs[$k]}"$'\n'"endobj"$'\n'
  done
  local xref=${#pdf}
  pdf+="xref"$'\n'"0 $((${#objs[@]} + 1))"$'\n'"0000000000 65535 f "$'\n'
  for k in "${offsets[@]}"; do pdf+="$(printf '%010d' "$k") 00000 n "$'\n'; done
  pdf+="trailer"$'\n'"<< /Size $((${#objs[@]} + 1)) /Root 1 0 R >>"$'\n'"startxref"$'\n'"$xref"$'\n'"%%EOF"$'\n'
  printf '%s' "$pdf"
}
text_object() { echo "{\"type\":\"text\",\"id\":\"t_$2\",\"x\":0,\"y\":0,\"z\":0,\"width\":100,\"blocks\":[{\"kind\":\"p\",\"runs\":[{\"text\":\"$1\"}]}]}"; }
pdf_object() { echo "{\"type\":\"pdf\",\"id\":\"p_$3\",\"x\":0,\"y\":0,\"z\":0,\"media\":\"$1\",\"pages\":[$2],\"aspects\":[],\"layout\":\"vertical\",\"pageWidth\":600}"; }
# write_note <path> <objects-json> [media files named by key, under $D/m]
write_note() {
  local target="$1" objects="$2" work key; shift 2
  work="$(mktemp -d "$D/w.XXXX")"
  echo "{\"format\":\"tessarine-note\",\"version\":1,\"meta\":{\"created\":\"2025-01-31T09:05:07.250Z\",\"modified\":\"2025-01-31T09:05:07.250Z\",\"app_version\":\"1.3.28\"},\"canvas\":{\"objects\":[$objects]}}" >"$work/note.json"
  for key in "$@"; do mkdir -p "$work/media"; cp "$D/m/$key" "$work/$key"; done
  (cd "$work" && zip -q -X -0 note.zip note.json "$@") && mv "$work/note.zip" "$target"
}
put_pdf() { # bytes-file -> key (the file stays under $D/m/<key>)
  local hex; hex="$(sha256sum <"$1" | cut -c1-16)"
  mkdir -p "$D/m/media"; cp "$1" "$D/m/media/$hex.pdf"; echo "media/$hex.pdf"
}

mkdir -p "$D/nb" "$D/tmp" "$D/ad/Tessarine"
echo "{\"version\":1,\"items\":[{\"kind\":\"notebook\",\"path\":\"$D/nb\"}]}" >"$D/ad/Tessarine/home.json"
write_note "$D/nb/a.note" "$(text_object "Cell biology basics" 1)"
index="$D/ad/Tessarine/index/$(printf %s "$D/nb" | sha256sum | cut -c1-16).json"

# 1. A blank query answers nothing and writes no index.
expect "blank query" 'ok []' "$(echo 'search_global {"query":" \t "}' | T | answers)"
expect "no index file" "" "$(ls -A "$D/ad/Tessarine/index" 2>/dev/null)"

# 2. Words in any case and spacing; the index file and its refreshes.
hit="ok [{\"note_path\":\"$D/nb/a.note\",\"note_title\":\"a\",\"notebook_name\":\"nb\",\"notebook_path\":\"$D/nb\",\"snippet\":\"Cell biology basics\\n\",\"score\":2}]"
expect "hit" "$hit" "$(echo 'search_global {"query":"  CELL \t biology "}' | T | answers)"
mtime=$(stat -c %Y "$D/nb/a.note")
expect "index file" "{\"notes\":{\"a.note\":{\"mtime\":$mtime,\"title\":\"a\",\"text\":\"Cell biology basics\\n\",\"pdf\":[],\"pdf_done\":true,\"pdf_gen\":1}}}" "$(cat "$index")"
before=$(stat -c %y "$index")
sleep 0.05
expect "second search" "$hit" "$(echo 'search_global {"query":"biology cell"}' | T | answers)"
expect "index untouched" "$before" "$(stat -c %y "$index")"
mv "$D/nb/a.note" "$D/nb/b.note"
echo 'search_global {"query":"cell"}' | T >/dev/null
expect_match "renamed" '^\{"notes":\{"b\.note":\{[^{}]*\}\}\}$' "$(cat "$index")"
rm "$D/nb/b.note"

# 3. PDF page text from the background job.
make_pdf 12 "Lecture intro" "Cells overview" "mitochondria power" >"$D/lecture.pdf"
key=$(put_pdf "$D/lecture.pdf")
hex=${key#media/}; hex=${hex%.pdf}
printf '%%PDF-1.4 not really' >"$D/broken.pdf"
broken=$(put_pdf "$D/broken.pdf")
make_pdf 0.2 "$(head -c 5000 /dev/zero | tr '\0' 'q')" >"$D/long.pdf"
long=$(put_pdf "$D/long.pdf")
write_note "$D/nb/a.note" "$(text_object "Cell biology basics" 1),$(pdf_object "$key" "3,1,3" 1)" "$key"
write_note "$D/nb/c.note" "$(pdf_object "$broken" "1" 2),$(pdf_object "$long" "1" 3)" "$broken" "$long"
T_until_indexed 'search_global {"query":"cell"}' "$D/out3"
expect_match "job ran" 'event pdf-index \{"state":"done","done":2,"total":2\}' "$(cat "$D/out3")"
entry_pdf=$(grep -o '"a.note":{[^}]*"pdf":\[[^]]*\]' "$index" | grep -o '"pdf":\[.*')
expect_match "entry pages 1 then 3" "^\"pdf\":\\[\\{\"key\":\"$key\",\"page\":1,\"text\":\"Lecture intro\"\\},\\{\"key\":\"$key\",\"page\":3,\"text\":\"mitochondria power\"\\}\\]$" "$entry_pdf"
expect "cache file" '{"1":"Lecture intro","2":"Cells overview","3":"mitochondria power"}' "$(cat "$D/la/Tessarine/cache/pdftext/$hex.json")"
bhex=${broken#media/}; expect "unloadable PDF cached empty" '{}' "$(cat "$D/la/Tessarine/cache/pdftext/${bhex%.pdf}.json")"
lhex=${long#media/}
expect "long line cut to 4000" "4000" "$(grep -o q "$D/la/Tessarine/cache/pdftext/${lhex%.pdf}.json" | wc -l)"
expect_match "page hit" "^ok \\[\\{\"note_path\":\"$D/nb/a.note\",[^{}]*\"snippet\":\"Lecture PDF, page 3: [^\"]*\",\"score\":[0-9]+,\"pdf_key\":\"$key\",\"pdf_page\":3\\}\\]$" \
  "$(echo 'search_global {"query":"cell mitochondria"}' | T | answers)"

# 6. An index folder that is a file fails the search with the system's text,
# starts no job, and leaves the notes alone.
cp "$D/nb/a.note" "$D/a.before"
mv "$D/ad/Tessarine/index" "$D/index.saved"
echo "in the way" >"$D/ad/Tessarine/index"
out=$( (echo 'search_global {"query":"cell"}'; sleep 0.5) | T)
expect_match "failure" '^err "[^"]*Not a directory \(os error 20\)"$' "$out"
cmp -s "$D/a.before" "$D/nb/a.note" || { echo "FAIL note changed by a failed search"; failures=$((failures + 1)); }
rm "$D/ad/Tessarine/index"; mv "$D/index.saved" "$D/ad/Tessarine/index"
echo "garbage" >"$index"
expect_match "garbage index rebuilt" '^ok \[\{"note_path' "$(echo 'search_global {"query":"cell"}' | T | answers)"
expect_match "rebuilt file" '^\{"notes":\{"a\.note"' "$(cat "$index")"

# 7. Recent notes.
expect "recent none" 'ok {}' "$(echo 'home_recent {"paths":[]}' | T)"
expect "recent missing" 'ok {"/nope":[]}' "$(echo 'home_recent {"paths":["/nope"]}' | T)"
mkdir -p "$D/five"
for i in 1 2 3 4 5; do : >"$D/five/n$i.note"; touch -d "2024-01-0$i 12:00:00" "$D/five/n$i.note"; done
ms() { echo $(($(stat -c %Y "$1") * 1000)); }
expect "recent three newest" "ok {\"$D/five\":[{\"path\":\"$D/five/n5.note\",\"title\":\"n5\",\"modified\":$(ms "$D/five/n5.note")},{\"path\":\"$D/five/n4.note\",\"title\":\"n4\",\"modified\":$(ms "$D/five/n4.note")},{\"path\":\"$D/five/n3.note\",\"title\":\"n3\",\"modified\":$(ms "$D/five/n3.note")}]}" \
  "$(echo "home_recent {\"paths\":[\"$D/five\"]}" | T)"

[ $failures -eq 0 ] && echo "search commands as expected"
exit $((failures > 0))
