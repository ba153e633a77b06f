"""Exported PDF pages as pixels: poppler's rendering read back, and the
measures the look checks share (dark text, red ink, how much of one page's
text shows on another)."""
import pathlib
import subprocess

WHITE = (255, 255, 255)


class Picture:
    """A PPM file as rows of (r, g, b); outside the picture is white."""

    def __init__(self, path):
        data = pathlib.Path(path).read_bytes()
        magic, size, depth, pixels = data.split(b"\n", 3)
        self.w, self.h = map(int, size.split())
        self.pixels = pixels

    def at(self, x, y):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return WHITE
        i = (y * self.w + x) * 3
        return tuple(self.pixels[i:i + 3])


def dark(rgb):
    return sum(rgb) < 3 * 110


def red(rgb):
    return rgb[0] > 180 and rgb[1] < 90 and rgb[2] < 90


def reddish(rgb):
    """Red ink, also where a thin line's edge blends it with the white around it."""
    return rgb[0] > 150 and rgb[0] - max(rgb[1], rgb[2]) > 60


def render(pdf_path, out_stem, *options):
    """Pages rendered by pdftoppm (its options as given), the PPM files in page order."""
    out_stem = pathlib.Path(out_stem)
    subprocess.run(["pdftoppm", *options, str(pdf_path), str(out_stem)], check=True)
    return sorted(out_stem.parent.glob(out_stem.name + "*.ppm"))


def text_shown(reference, page, shift=4):
    """How much of `reference`'s dark pixels have a dark or red pixel next to
    them on `page` (a raster and a vector rendering of the same letters
    differ by a pixel at their edges), at the best placement within `shift`
    pixels each way: (share, dark pixels of the reference)."""
    texts = [(x, y) for y in range(reference.h) for x in range(reference.w) if dark(reference.at(x, y))]
    if not texts:
        return 0.0, 0

    def inked(x, y):
        rgb = page.at(x, y)
        return dark(rgb) or reddish(rgb)

    def found(dx, dy, points):
        return sum(inked(x + dx, y + dy) for x, y in points)
    sample = texts[::7]
    dx, dy = max(((dx, dy) for dy in range(-shift, shift + 1) for dx in range(-shift, shift + 1)),
                 key=lambda d: found(d[0], d[1], sample))
    near = [(-1, -1), (0, -1), (1, -1), (-1, 0), (0, 0), (1, 0), (-1, 1), (0, 1), (1, 1)]
    shown = sum(any(inked(x + dx + ex, y + dy + ey) for ex, ey in near) for x, y in texts)
    return shown / len(texts), len(texts)


def count(picture, test):
    return sum(test(picture.at(x, y)) for y in range(picture.h) for x in range(picture.w))
