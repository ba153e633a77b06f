#!/usr/bin/env python3
"""Exported notes look like the note, on every road.

One small note (a text, a red stroke across the text of a lecture page, a
blue picture, a two-page lecture PDF object) is exported through tn-invoke:
by the browser with the lecture pages stamped, by the browser with them
printed as pictures (the lecture encrypted, which the stamping refuses), and
by the built-in PDF writer (the browser road turned off). Each exported page
is rendered with poppler; each lecture page box is compared with the lecture
page rendered by poppler at the box's size: the slide's own dark text pixels
must show (80 % of them; a picture blurs the letters' edges), the rest of
the box must match within a small tolerance, and the stroke must lie above
the slide's text. The boxes are read from the stamped export.

Arguments: tn-invoke, the source tree. Exit 77 when Chromium or the print
page is missing."""
import hashlib
import json
import os
import re
import pathlib
import subprocess
import sys
import tempfile
import zipfile
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "lecture"))
from pdf_objects import two_slide_lecture  # noqa: E402

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from pdf_pixels import Picture, dark, red, render  # noqa: E402

TOOL, ROOT = sys.argv[1], pathlib.Path(sys.argv[2])
# Canvas geometry of the note, in CSS pixels.
PAGE_W = 620
STROKE_Y = 226  # through the middle of SLIDE-ONE's capitals
PICTURE = (520, 960, 90, 60)
TEXT_Y = 980


def png(width, height, rgb):
    def chunk(kind, data):
        return len(data).to_bytes(4, "big") + kind + data + zlib.crc32(kind + data).to_bytes(4, "big")
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def write_note(path, lecture_bytes):
    key = "media/" + hashlib.sha256(lecture_bytes).hexdigest()[:16] + ".pdf"
    picture = png(PICTURE[2], PICTURE[3], (0, 0, 255))
    picture_key = "media/" + hashlib.sha256(picture).hexdigest()[:16] + ".png"
    x, y, w, h = PICTURE
    document = {
        "format": "tessarine-note", "version": 1,
        "meta": {"created": "2026-01-05T09:00:00.000Z", "modified": "2026-01-05T09:00:00.000Z", "app_version": "1"},
        "canvas": {"objects": [
            {"type": "pdf", "id": "p_lecture", "x": 0, "y": 0, "z": 0, "media": key, "pages": [1, 2],
             "aspects": [0.75, 0.75], "layout": "stack", "pageWidth": PAGE_W},
            {"type": "text", "id": "t_notes", "x": 0, "y": TEXT_Y, "z": 1, "width": 400,
             "blocks": [{"kind": "p", "runs": [{"text": "My notes"}]}]},
            {"type": "image", "id": "i_blue", "x": x, "y": y, "z": 1, "width": w, "height": h, "media": picture_key},
            {"type": "drawing", "id": "d_ink", "x": 20, "y": STROKE_Y, "z": 2,
             "item": {"kind": "stroke", "points": [[0, 0], [580, 0]], "width": 6, "color": "#ff0000"}},
        ]},
    }
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr(zipfile.ZipInfo("note.json", (1980, 1, 1, 0, 0, 0)), json.dumps(document), zipfile.ZIP_DEFLATED)
        archive.writestr(zipfile.ZipInfo(key, (1980, 1, 1, 0, 0, 0)), lecture_bytes, zipfile.ZIP_STORED)
        archive.writestr(zipfile.ZipInfo(picture_key, (1980, 1, 1, 0, 0, 0)), picture, zipfile.ZIP_STORED)


def stamped_boxes(stamped_pdf):
    """The lecture page boxes of a stamped export, as (page index, slide index,
    left, top, width, height) in pixels of the page at 72 dpi, read from the
    operators that paint each slide's form."""
    text = subprocess.run(["qpdf", "--qdf", "--object-streams=disable", str(stamped_pdf), "-"],
                          capture_output=True).stdout.decode("latin-1")
    height = float(re.search(r"/MediaBox \[\s*[\d.]+\s+[\d.]+\s+[\d.]+\s+([\d.]+)", text).group(1))
    boxes = []
    for part in text.split("%% Contents for page ")[1:]:
        page = int(part.split("\n", 1)[0]) - 1
        for sx, sy, tx, ty in re.findall(r"([\d.]+) 0 0 ([\d.]+) ([\d.-]+) ([\d.-]+) cm\n/TNS\d+ Do", part):
            w, h = float(sx) * 720, float(sy) * 540
            boxes.append((page, len(boxes), float(tx), height - float(ty) - h, w, h))
    return boxes


def compare_box(page, expected, left, top):
    """The slide rendered by poppler against the page's box at left, top: the
    best of the placements within 4 px across and 48 px down or up (the
    built-in writer may add a title block above the canvas), as (share of the slide's dark pixels
    that are dark or red, share of the other pixels that differ by more than
    a quarter of the range, rows the stroke crosses, pixels of the slide's
    letters on those rows, how many of them are red)."""
    texts = [(x, y) for y in range(expected.h) for x in range(expected.w) if dark(expected.at(x, y))]
    best = None
    for dy in range(-48, 49):
        for dx in range(-4, 5):
            found = sum(dark(page.at(left + dx + x, top + dy + y)) or red(page.at(left + dx + x, top + dy + y))
                        for x, y in texts[::7])
            if best is None or found > best[0]:
                best = (found, dx, dy)
    _, dx, dy = best
    reds = [sum(red(page.at(left + dx + x, top + dy + y)) for x in range(expected.w)) for y in range(expected.h)]
    stroke = [y for y in range(expected.h) if reds[y] and reds[y] >= 0.8 * max(reds)]
    shown = sum(dark(page.at(left + dx + x, top + dy + y)) or red(page.at(left + dx + x, top + dy + y))
                for x, y in texts)
    differ = total = 0
    for y in range(2, expected.h - 2):
        if any(abs(y - r) <= 4 for r in stroke):
            continue
        for x in range(2, expected.w - 2):
            total += 1
            a, b = expected.at(x, y), page.at(left + dx + x, top + dy + y)
            differ += max(abs(a[i] - b[i]) for i in range(3)) > 64
    letters = [(x, y) for x, y in texts if y in stroke]
    over = sum(red(page.at(left + dx + x, top + dy + y)) for x, y in letters)
    return shown / max(1, len(texts)), differ / max(1, total), len(letters), over


def main():
    bundle = next((f for f in (ROOT / "build-e2e" / "print", ROOT / "ui" / "dist-print") if (f / "print.html").is_file()),
                  None)
    if bundle is None:
        print("skipped: the print page is not built (npm run build:print in ui/)")
        return 77
    if not os.access("/usr/bin/chromium", os.X_OK):
        print("skipped: Chromium is not installed (scripts/setup installs it)")
        return 77
    work = pathlib.Path(tempfile.mkdtemp())
    lecture_bytes = two_slide_lecture()
    (work / "lecture.pdf").write_bytes(lecture_bytes)
    subprocess.run(["qpdf", "--encrypt", "", "owner", "256", "--", str(work / "lecture.pdf"), str(work / "locked.pdf")],
                   check=True)
    write_note(work / "Stamped.note", lecture_bytes)
    write_note(work / "Pictures.note", (work / "locked.pdf").read_bytes())

    roads = [("browser, stamped", "Stamped.note", {}, "lecture pages"),
             ("browser, pictures", "Pictures.note", {}, "pictures"),
             ("built-in writer", "Stamped.note", {"TESSARINE_RENDER": "0"}, None)]
    failures = []
    boxes = None
    for name, note, env, said in roads:
        out = work / (name.replace(" ", "_").replace(",", "") + ".pdf")
        command = json.dumps({"args": {"notePath": str(work / note), "dest": str(out), "format": "pdf",
                                       "pageNumbers": False, "titleHeader": None, "exportDate": False,
                                       "geometryBlock": False}})
        folders = work / ("state-" + out.stem)
        run = subprocess.run([TOOL, "--appdata", str(folders / "ad"), "--localappdata", str(folders / "la"),
                              "--userprofile", str(folders / "up")], input="export_note " + command + "\n",
                             capture_output=True, text=True,
                             env={**os.environ, "TESSARINE_BROWSER": "/usr/bin/chromium", "TESSARINE_NO_DOWNLOAD": "1",
                                  "TESSARINE_PRINT_DIST": str(bundle), **env})
        if run.stdout.strip() != "ok null":
            failures.append(f"{name}: export answered {run.stdout.strip()!r} ({run.stderr.strip()})")
            continue
        if said == "lecture pages" and run.stderr.strip():
            failures.append(f"{name}: the stamping failed: {run.stderr.strip()}")
        if said == "pictures" and "printing the lecture pages as pictures" not in run.stderr:
            failures.append(f"{name}: the lecture pages were not printed as pictures: {run.stderr.strip()!r}")
        if boxes is None:
            # Where the print page put the lecture pages, which every road lays out alike.
            boxes = stamped_boxes(out)
            if [b[1] for b in boxes] != [0, 1]:
                failures.append(f"{name}: two stamped slides expected, found {boxes}")
                break
        pages = [Picture(p) for p in render(out, work / (out.stem + "-page"), "-r", "72")]
        crossed = 0
        for page_index, index, left, top, w, h in boxes:
            expected = Picture(render(work / "lecture.pdf", work / f"slide-{index}-{out.stem}", "-f", str(index + 1),
                                      "-l", str(index + 1), "-scale-to-x", str(round(w)), "-scale-to-y",
                                      str(round(h)))[0])
            shown, differ, letters, over = compare_box(pages[page_index], expected, round(left), round(top))
            print(f"{name:18s} slide {index + 1}: {shown:6.1%} of its text pixels shown, "
                  f"{differ:6.2%} of the rest differs; the stroke over {over} of {letters} letter pixels")
            if shown < 0.8 or differ > 0.02:
                failures.append(f"{name}: slide {index + 1} does not show ({shown:.1%} text, {differ:.2%} differs)")
            if letters and over < 0.9 * letters:
                failures.append(f"{name}: the stroke is under slide {index + 1}'s text ({over} of {letters} red)")
            crossed += letters
        if crossed < 10:
            failures.append(f"{name}: the stroke crosses no letter of the slides")
        blue = sum(p.at(x, y)[2] > 200 and p.at(x, y)[0] < 60 and p.at(x, y)[1] < 60
                   for p in pages for y in range(p.h) for x in range(p.w))
        if blue < 0.5 * (PICTURE[2] * 0.75) * (PICTURE[3] * 0.75):
            failures.append(f"{name}: the picture does not show ({blue} blue pixels)")
        last = pages[-1]
        ink = sum(dark(last.at(x, y)) for y in range(last.h) for x in range(last.w))
        if not any(b[0] == len(pages) - 1 for b in boxes) and ink < 50:
            failures.append(f"{name}: the text does not show ({ink} dark pixels on the last page)")
    subprocess.run(["rm", "-rf", str(work)])
    for failure in failures:
        print("FAIL " + failure)
    if not failures:
        print("every road exports what the note shows")
    return 1 if failures else 0


sys.exit(main())
