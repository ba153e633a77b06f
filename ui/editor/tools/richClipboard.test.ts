// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installRichClipboard } from "./richClipboard";

function clipboardEvent(type: string, data: Record<string, string>) {
  const store = { ...data };
  const e = new Event(type, { bubbles: true, cancelable: true }) as Event & { clipboardData: unknown };
  e.clipboardData = { getData: (t: string) => store[t] ?? "", setData: (t: string, v: string) => (store[t] = v) };
  return { e, store };
}

describe("rich-text clipboard of text windows", () => {
  let stop = () => {};
  afterEach(() => {
    stop();
    document.body.innerHTML = "";
  });

  function textWindow(): HTMLElement {
    document.body.innerHTML = `<div class="text-window"><div class="content" contenteditable="true"><div class="p">ab<b>cd</b></div></div></div>`;
    const content = document.querySelector<HTMLElement>(".content")!;
    Object.defineProperty(content, "isContentEditable", { value: true });
    content.focus();
    return content;
  }

  it("pasted HTML is cleaned before it is inserted; a paste the editor took is left alone", () => {
    textWindow();
    const exec = vi.fn(() => true);
    document.execCommand = exec;
    stop = installRichClipboard(document);
    const html = `<p onclick="x()" style="color: red; position: fixed">Hi <script>bad()</script><a href="javascript:x">l</a></p>`;
    const { e } = clipboardEvent("paste", { "text/html": html, "text/plain": "Hi l" });
    document.activeElement!.dispatchEvent(e);
    expect(e.defaultPrevented).toBe(true);
    expect(exec).toHaveBeenCalledWith("insertHTML", false, `<p style="color: red">Hi <a>l</a></p>`);

    exec.mockClear();
    const taken = clipboardEvent("paste", { "text/html": html }).e;
    taken.preventDefault();
    document.activeElement!.dispatchEvent(taken);
    expect(exec).not.toHaveBeenCalled();
  });

  it("copying a selection inside a text window keeps its formatting in a marked element", () => {
    const content = textWindow();
    stop = installRichClipboard(document);
    const range = document.createRange();
    range.setStart(content.querySelector(".p")!.firstChild!, 1);
    range.setEnd(content.querySelector("b")!.firstChild!, 1);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    const { e, store } = clipboardEvent("copy", {});
    content.dispatchEvent(e);
    expect(store["text/html"]).toBe(`<div data-tn-clip="1">b<b>c</b></div>`);
    expect(store["text/plain"]).toBe("bc");
  });
});
