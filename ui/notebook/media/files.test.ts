import { describe, expect, it } from "vitest";
import {
  audioMeasures,
  chipBadge,
  chipWidth,
  extensionOf,
  fitPicture,
  isPastedPicture,
  sizeText,
  timeText,
} from "./files";
import { mediaUrl } from "./mediaUrl";

describe("size text", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1100, "1 KB"],
    [1536, "2 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1.0 MB"],
    [1_572_864, "1.5 MB"],
    [1_073_741_824, "1.0 GB"],
    [-5, "0 B"],
    [Number.NaN, "0 B"],
  ])("%d bytes → %s", (n, text) => expect(sizeText(n)).toBe(text));
});

describe("names", () => {
  it.each([
    ["Report.PDF", "pdf"],
    ["  song.mp3  ", "mp3"],
    ["archive.tar.gz", "gz"],
    ["noext", null],
    ["trailing.", null],
    ["x.abcdefghijk", null],
    ["weird.p-f", null],
    ["", null],
  ])("extension of %j is %j", (name, ext) => expect(extensionOf(name)).toBe(ext));

  it("a pasted file is a picture only with an image type and a picture extension", () => {
    expect(isPastedPicture({ name: "a.png", type: "image/png" })).toBe(true);
    expect(isPastedPicture({ name: "", type: "image/jpeg" })).toBe(true);
    expect(isPastedPicture({ name: "scan.tiff", type: "image/tiff" })).toBe(false);
    expect(isPastedPicture({ name: "a.png", type: "application/octet-stream" })).toBe(false);
    expect(isPastedPicture({ name: "", type: "image/svg+xml" })).toBe(false);
  });

  it("the badge is the upper-case extension, at most 4 letters", () => {
    expect(chipBadge("a.docx")).toBe("DOCX");
    expect(chipBadge("a.jsonld")).toBe("JSON");
    expect(chipBadge("README")).toBe("");
  });
});

describe("measures", () => {
  it("pictures shrink to 420 on the longer side and never grow", () => {
    expect(fitPicture(840, 420)).toEqual({ width: 420, height: 210 });
    expect(fitPicture(100, 50)).toEqual({ width: 100, height: 50 });
    expect(fitPicture(0, 0)).toEqual({ width: 1, height: 1 });
  });

  it("chip widths: name + 70 within 184..320, 7.4 per character unmeasured, 280 for audio", () => {
    expect(chipWidth("a.txt", false, 30)).toBe(184);
    expect(chipWidth("x", false, 200.4)).toBe(270);
    expect(chipWidth("x", false, 900)).toBe(320);
    expect(chipWidth("a".repeat(20), false, null)).toBe(218);
    expect(chipWidth("a.mp3", true, 999)).toBe(280);
  });

  it("player parts scale with the shown size and keep their minimums", () => {
    expect(audioMeasures(280, 72)).toEqual({ padding: 6, gap: 6, play: 26, text: 12, track: 5, more: 18, icon: 16 });
    expect(audioMeasures(140, 72)).toMatchObject({ play: 13, text: 6 });
    expect(audioMeasures(20, 10)).toEqual({ padding: 1.8, gap: 1.8, play: 9, text: 5, track: 1.5, more: 7, icon: 6 });
  });

  it.each([
    [0, "0:00"],
    [65.9, "1:05"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [3725, "1:02:05"],
    [Number.NaN, "0:00"],
  ])("%d s reads %s", (s, text) => expect(timeText(s)).toBe(text));
});

describe("media addresses", () => {
  it("drop the media/ prefix and encode the rest as one component", () => {
    expect(mediaUrl("media/0123456789abcdef.png")).toBe("tnmedia://localhost/0123456789abcdef.png");
    expect(mediaUrl("media/a b/c?.png")).toBe("tnmedia://localhost/a%20b%2Fc%3F.png");
    expect(mediaUrl("media/x.pdf", "http://127.0.0.1:5000/media")).toBe("http://127.0.0.1:5000/media/x.pdf");
  });
});
