#!/usr/bin/env bash
# Lecture pages through tn-invoke with the real headless Chromium on
# 127.0.0.1: stamped as vector pages beneath the ink, and printed as
# pictures when the lecture PDF is encrypted or of a shape the stamping
# refuses.
set -u
tool="$1"
root="$2"
# "hostile" runs only the hostile lectures, which take a browser print and a
# second one as pictures each.
part="${3:-pages}"
bundle=""
for folder in "$root/build-e2e/print" "$root/ui/dist-print"; do
  if [ -f "$folder/print.html" ]; then bundle="$folder"; break; fi
done
if [ -z "$bundle" ]; then echo "skipped: the print page is not built (npm run build:print in ui/)"; exit 77; fi
if [ ! -x /usr/bin/chromium ]; then echo "skipped: Chromium is not installed (scripts/setup installs it)"; exit 77; fi
D="$(mktemp -d)"
trap 'rm -rf "$D"' EXIT
failures=0
expect() { # name, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1)); fi
}
contains() { # name, needle, haystack
  if [[ "$3" != *"$2"* ]]; then echo "FAIL $1: no \"$2\" in:"; echo "$3" | head -20; failures=$((failures + 1)); fi
}
lacks() { # name, needle, haystack
  if [[ "$3" == *"$2"* ]]; then echo "FAIL $1: \"$2\" found"; failures=$((failures + 1)); fi
}
T() {
  env TESSARINE_BROWSER=/usr/bin/chromium TESSARINE_NO_DOWNLOAD=1 TESSARINE_PRINT_DIST="$bundle" \
    "$tool" --appdata "$D/ad" --localappdata "$D/la" --userprofile "$D/up" 2>"$D/stderr"
}
export_note() { # note, dest
  echo "export_note {\"args\":{\"notePath\":\"$1\",\"dest\":\"$2\",\"format\":\"pdf\",\"pageNumbers\":true,\"titleHeader\":null,\"exportDate\":false,\"geometryBlock\":false}}" | T
}
pixel() { # ppm-file x y -> #rrggbb
  python3 - "$@" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
magic, size, depth, pixels = data.split(b'\n', 3)
w, h = map(int, size.split())
x, y = int(sys.argv[2]), int(sys.argv[3])
i = (y * w + x) * 3
print('#%02x%02x%02x' % tuple(pixels[i:i + 3]))
PY
}
python3 "$root/tests/fixtures/lecture/make_week_note.py" "$D/n"

if [ "$part" = pages ]; then
# 1. The slides as vector pages, the ink on top of them.
out=$(export_note "$D/n/Week 1.note" "$D/out/Week 1.pdf")
expect "answer" "ok null" "$out"
expect "no standard error" "" "$(cat "$D/stderr")"
qpdf --check "$D/out/Week 1.pdf" >"$D/qpdf" 2>&1
expect "qpdf --check" "0" "$?"
text=$(pdftotext "$D/out/Week 1.pdf" -)
for word in SLIDE-ONE SLIDE-TWO "My notes"; do contains "text $word" "$word" "$text"; done
contains "Helvetica" "Helvetica" "$(pdffonts "$D/out/Week 1.pdf")"
expect "no images" "2" "$(pdfimages -list "$D/out/Week 1.pdf" | wc -l)"
pdftoppm -r 72 -f 1 -l 1 "$D/out/Week 1.pdf" "$D/page"
expect "ink over slide 1" "#ff0000" "$(pixel "$D/page-1.ppm" 200 392)"

# 2. An encrypted lecture: printed as pictures, said once on standard error.
qpdf --encrypt "" owner 256 -- "$D/n/lecture.pdf" "$D/locked.pdf"
python3 "$root/tests/fixtures/lecture/make_week_note.py" "$D/n" "$D/locked.pdf"
out=$(export_note "$D/n/locked.note" "$D/out/locked.pdf")
expect "encrypted answer" "ok null" "$out"
expect "encrypted standard error" \
  "tessarine-render: lecture pages: a lecture PDF is encrypted; printing the lecture pages as pictures" \
  "$(cat "$D/stderr")"
test "$(pdfimages -list "$D/out/locked.pdf" | wc -l)" -gt 2 || { echo "FAIL slides not pictures"; failures=$((failures + 1)); }
# The slide's words stay findable through the picture's transparent text
# layer; its own Helvetica text does not come along.
lacks "no slide font" "Helvetica" "$(pdffonts "$D/out/locked.pdf")"
fi

# 3. Hostile lectures: each refused by the stamping, printed as pictures, and
# the export still writes its file.
if [ "$part" = hostile ]; then
python3 "$root/tests/fixtures/lecture/make_hostile_lectures.py" "$D/hostile"
for shape in deep-tree:"a lecture PDF's page tree is too deep" object-chain:"a lecture page uses too many objects" \
  huge-content:"a lecture page's content is too large" no-size:"page has no MediaBox"; do
  name="${shape%%:*}"
  python3 "$root/tests/fixtures/lecture/make_week_note.py" "$D/n" "$D/hostile/$name.pdf"
  started=$(date +%s)
  out=$(export_note "$D/n/$name.note" "$D/out/$name.pdf")
  echo "$name: exported in $(($(date +%s) - started)) s"
  expect "$name answer" "ok null" "$out"
  expect "$name standard error" \
    "tessarine-render: lecture pages: ${shape#*:}; printing the lecture pages as pictures" "$(cat "$D/stderr")"
  test -s "$D/out/$name.pdf" || { echo "FAIL $name: no file"; failures=$((failures + 1)); }
  test "$(pdfimages -list "$D/out/$name.pdf" 2>/dev/null | wc -l)" -gt 2 \
    || { echo "FAIL $name: slides not pictures"; failures=$((failures + 1)); }
done
fi

if [ $failures -ne 0 ]; then exit 1; fi
echo "lecture pages through tn-invoke as expected"
