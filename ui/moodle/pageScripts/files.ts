// The file-links script (buttons beside each file of a course page, drags of
// file names, the course's top menu) with the grab function that fetches a
// file with the page's sign-in and sends it in chunks, and the add-address
// script that the tool bar and the drag use.

import { scriptText } from "./build";
import { commonParts, type SiteArgs } from "./common";

export const MAX_FILE_BYTES = 40 * 1024 * 1024;
const CHROME =
  ".navbar, .primary-navigation, .secondary-navigation, .moremenu, .usermenu, .dropdown-menu, .popover, " +
  ".breadcrumb, #page-footer, #courseindex, .tertiary-navigation, #tn-tabs";

export const fileParts = {
  ...commonParts,
  latin(bytes: Uint8Array, from: number, to: number): string {
    let out = "";
    const end = Math.min(bytes.length, to);
    for (let i = Math.max(0, from); i < end; i += 8192) {
      out += String.fromCharCode(...bytes.subarray(i, Math.min(end, i + 8192)));
    }
    return out;
  },
  isHtml(bytes: Uint8Array): boolean {
    const head = this.latin(bytes, 0, 400).toLowerCase();
    return ["<!doctype", "<html", "<head", "<body"].some((tag) => head.includes(tag));
  },
  isPdf(bytes: Uint8Array): boolean {
    const limit = Math.min(bytes.length, 1024) - 4;
    const at = this.latin(bytes, 0, 1024).indexOf("%PDF");
    return at >= 0 && at < limit && !this.isHtml(bytes);
  },
  knownFile(bytes: Uint8Array): boolean {
    const b = bytes;
    if (this.isPdf(b)) return true;
    if (b.length >= 8 && b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4e && b[3] === 0x47) return true;
    if (b.length >= 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) return true;
    if (b.length >= 6 && this.latin(b, 0, 3) === "GIF") return true;
    return b.length >= 12 && this.latin(b, 0, 2) === "RI" && this.latin(b, 8, 10) === "WE";
  },
  pdfShape(bytes: Uint8Array): { pages: number; aspect: number } {
    const tail = this.latin(bytes, bytes.length - 700000, bytes.length);
    let pages = 0;
    const re = /\/Pages/g;
    for (let m = re.exec(tail); m; m = re.exec(tail)) {
      const near = tail.slice(m.index, m.index + 160);
      const count = /\/Count\s*(\d+)/.exec(near);
      if (count) pages = Math.max(pages, Math.min(4000, Number(count[1])));
    }
    pages = Math.min(400, pages || 1);
    const box = (text: string) => {
      const r = /\/MediaBox/g;
      for (let m = r.exec(text); m; m = r.exec(text)) {
        const near = text.slice(m.index, m.index + 90);
        const n = /\[\s*(-?[\d.]+)\s+(-?[\d.]+)\s+(-?[\d.]+)\s+(-?[\d.]+)\s*\]/.exec(near);
        if (!n) continue;
        const w = Number(n[3]) - Number(n[1]);
        const h = Number(n[4]) - Number(n[2]);
        if (w > 20 && h > 20) return h / w;
      }
      return 0;
    };
    const aspect = box(this.latin(bytes, 0, 1200000)) || box(tail);
    return { pages, aspect: aspect > 0.15 && aspect < 8 ? aspect : 1.294 };
  },
  fileName(link: Element): string {
    const own = link.querySelector(".instancename");
    const raw = own ? own.textContent : link.textContent || link.getAttribute("title");
    const name = this.collapse(raw)
      .replace(/\s*\b(file|datei|bild|image)$/i, "")
      .trim();
    return name === "" ? "file" : name;
  },
  fileAddress(href: string, moodleDomain: string): URL | null {
    let url: URL;
    try {
      url = new URL(href, location.origin);
    } catch {
      return null;
    }
    const path = url.pathname.toLowerCase();
    if (url.protocol !== "https:" || !this.hostUnder(url.hostname, moodleDomain)) return null;
    if (path.includes("/course/view.php")) return null;
    const known =
      path.includes("pluginfile.php") ||
      path.includes("/mod/resource/view.php") ||
      /\.(pdf|png|jpg|jpeg|gif|webp)$/.test(path);
    return known ? url : null;
  },
  hopAddress(text: string, base: string): string | null {
    const t = text.replace(/\\\//g, "/").replace(/&amp;/g, "&");
    const absolute = /https?:\/\/[^\s"'<>]*pluginfile\.php[^\s"'<>]*/i.exec(t);
    if (absolute) return absolute[0];
    const relative = /["'(=]\s*((?:\/|\.)[^\s"'<>]*pluginfile\.php[^\s"'<>]*)/i.exec(t);
    if (relative) {
      try {
        return new URL(relative[1], base).href;
      } catch {
        return null;
      }
    }
    const resource = /https?:\/\/[^\s"'<>]*\/mod\/resource\/view\.php\?[^\s"'<>]*redirect=1[^\s"'<>]*/i.exec(t);
    return resource ? resource[0] : null;
  },
  base64(bytes: Uint8Array): string {
    let out = "";
    for (let i = 0; i < bytes.length; i += 32766) out += btoa(this.latin(bytes, i, i + 32766));
    return out;
  },
  async send(bytes: Uint8Array, begin: Record<string, unknown>): Promise<void> {
    const text = this.base64(bytes);
    const chunks: string[] = [];
    for (let i = 0; i < text.length || chunks.length === 0; i += 200000) chunks.push(text.slice(i, i + 200000));
    await this.post({ type: "pdf-begin", ...begin });
    for (let i = 0; i < chunks.length; i++) await this.post({ type: "pdf-chunk", i, b64: chunks[i] });
    await this.post({ type: "pdf-end", count: chunks.length });
  },
  async grab(url: string, name: string, hopped: boolean, token: number, source: boolean, domain: string) {
    const fail = (message: string) => this.post({ type: "pdf-error", message, token });
    try {
      let address = url;
      if (!hopped) {
        try {
          const u = new URL(url, location.origin);
          if (/\/mod\/resource\/view\.php$/i.test(u.pathname) && u.searchParams.get("redirect") !== "1") {
            u.searchParams.set("redirect", "1");
            address = u.href;
          }
        } catch {
          /* the address test below refuses it */
        }
      }
      const target = this.fileAddress(address, domain);
      if (!target) return void (await fail("That link is not a note file."));
      const reply = await fetch(target.href, { credentials: "include" });
      if (!reply.ok) return void (await fail("The file returned " + reply.status));
      const bytes = new Uint8Array(await reply.arrayBuffer());
      if (!hopped && !this.knownFile(bytes)) {
        const text = new TextDecoder().decode(bytes.subarray(0, 2 * 1024 * 1024));
        const next = this.hopAddress(text, reply.url || target.href);
        if (next) return void (await this.grab(next, name, true, token, source, domain));
      }
      if (bytes.length > 41943040) return void (await fail("That file is larger than 40 MB."));
      if (bytes.length < 5 || !this.knownFile(bytes)) return void (await fail("That file can't be added to a note."));
      if (token > 0 && this.isPdf(bytes)) await this.post({ type: "pdf-ghost", ...this.pdfShape(bytes), token });
      await this.send(bytes, { name: name || "file", insert: !source, source, token });
    } catch (error) {
      try {
        await fail(String((error as Error)?.message ?? error).slice(0, 300));
      } catch {
        /* nothing more to tell */
      }
    }
  },
  decorate(domain: string, chrome: string): void {
    const roots = document.querySelectorAll("#region-main, [data-region='course-content']");
    for (const root of Array.from(roots)) {
      for (const link of Array.from(root.querySelectorAll<HTMLAnchorElement>("a[href]"))) {
        if (link.getAttribute("data-tn-file") === "1" || link.closest(".tn-file-row .tn-add")) continue;
        if (link.closest(chrome)) continue;
        if (!this.fileAddress(link.getAttribute("href") ?? "", domain)) continue;
        this.decorateLink(link, domain);
      }
    }
    this.topMenu();
  },
  decorateLink(link: HTMLAnchorElement, domain: string): void {
    link.setAttribute("data-tn-file", "1");
    link.draggable = false;
    const row = (link.closest(".activity-name, .activityname") ?? link.parentElement ?? link) as HTMLElement;
    row.classList.add("tn-file-row");
    const w = window as unknown as Record<string, unknown>;
    const button = (label: string, title: string, source: boolean) => {
      const b = document.createElement("button");
      b.type = "button";
      b.className = source ? "tn-add tn-add-source" : "tn-add";
      b.textContent = label;
      b.title = title;
      const stop = (e: Event) => {
        e.preventDefault();
        e.stopPropagation();
      };
      b.addEventListener("pointerdown", stop);
      b.addEventListener("mousedown", stop);
      b.addEventListener("click", (e) => {
        stop(e);
        void (w.__tnGrabFile as (u: string, n: string, h: boolean, t: number, s: boolean) => Promise<void>)(
          link.href,
          this.fileName(link),
          false,
          0,
          source,
        );
      });
      return b;
    };
    row.appendChild(
      button("Add to note", "Put this file on the note. You can also drag the file name onto the page.", false),
    );
    row.appendChild(button("As source", "Send this file to your Gemini notebook.", true));
    link.addEventListener("dragstart", (e) => e.preventDefault());
    link.addEventListener("pointerdown", (e) => {
      if (e.button !== 0) return;
      const start = { x: e.screenX, y: e.screenY };
      let moved = false;
      void this.post({
        type: "file-drag-begin",
        url: link.href,
        name: this.fileName(link),
        cx: e.clientX,
        cy: e.clientY,
      });
      const move = (m: PointerEvent) => {
        if (Math.hypot(m.screenX - start.x, m.screenY - start.y) > 6) moved = true;
      };
      const up = () => {
        window.removeEventListener("pointermove", move, true);
        window.removeEventListener("pointerup", up, true);
        if (!moved) return;
        const swallow = (c: Event) => {
          c.preventDefault();
          c.stopPropagation();
        };
        link.addEventListener("click", swallow, { capture: true, once: true });
        setTimeout(() => link.removeEventListener("click", swallow, true), 1000);
      };
      window.addEventListener("pointermove", move, true);
      window.addEventListener("pointerup", up, true);
    });
    void domain;
  },
  topMenu(): void {
    const words = [
      "organizational issues",
      "lecture material",
      "exercise material",
      "knowledge tests",
      "recommended literature",
      "information examination",
    ];
    const hits = Array.from(
      document.querySelectorAll(
        "#region-main a, #region-main button, #page-header a, .secondary-navigation a, .tertiary-navigation a",
      ),
    ).filter((el) => {
      const text = this.collapse(el.textContent).toLowerCase().slice(0, 80);
      return words.some((w) => text.includes(w));
    });
    if (hits.length < 2) return;
    for (const el of hits) el.classList.add("tn-topmenu-item");
    const need = Math.min(hits.length, 3);
    for (let a: Element | null = hits[0].parentElement; a; a = a.parentElement) {
      if (hits.filter((h) => a!.contains(h)).length < need) continue;
      const blocked = ["region-main", "page", "page-wrapper", "page-content"].includes(a.id) || a === document.body;
      if (!blocked) a.classList.add("tn-topmenu");
      return;
    }
  },
};

const FILE_STYLE =
  ".tn-file-row{display:flex;align-items:center;gap:8px}" +
  ".tn-file-row>a{flex:1 1 auto;min-width:0;cursor:grab}" +
  ".tn-add{border:1px solid #e2ddd3;border-radius:999px;background:#fff;color:#23201c;font-weight:600;" +
  "font-size:12px;padding:2px 10px;cursor:pointer;white-space:nowrap}" +
  ".tn-add:hover{color:#6d4fc4;border-color:#6d4fc4}";

export function fileLinksMain(P: typeof fileParts, A: SiteArgs & { style: string; chrome: string }): void {
  const w = window as unknown as Record<string, unknown>;
  if (typeof w.tessarinePost !== "function") return;
  w.__tnGrabFile = (url: string, name: string, hopped: boolean, token: number, source: boolean) =>
    P.grab(url, name, !!hopped, Number(token) || 0, !!source, A.moodleDomain);
  if (w.__tnFiles) return;
  w.__tnFiles = true;
  if (!document.getElementById("tn-files")) {
    const style = document.createElement("style");
    style.id = "tn-files";
    style.textContent = A.style;
    (document.head ?? document.documentElement).appendChild(style);
  }
  let queued = false;
  const run = () => {
    queued = false;
    try {
      P.decorate(A.moodleDomain, A.chrome);
    } catch {
      /* a page in the middle of a change is decorated next time */
    }
  };
  new MutationObserver(() => {
    if (queued) return;
    queued = true;
    P.frame(run);
  }).observe(document.documentElement, { childList: true, subtree: true });
  run();
}

export interface AddArgs extends SiteArgs {
  url: string;
  name: string;
  token: number;
}

export function addAddressMain(P: typeof fileParts, A: AddArgs): void {
  const w = window as unknown as Record<string, unknown>;
  if (typeof w.tessarinePost !== "function") return;
  const grab = w.__tnGrabFile as ((u: string, n: string, h: boolean, t: number, s: boolean) => unknown) | undefined;
  if (typeof grab === "function") {
    void grab(A.url, A.name, false, A.token, false);
    return;
  }
  const fail = (message: string) => P.post({ type: "pdf-error", message, token: A.token });
  void (async () => {
    try {
      let url: URL | null = null;
      try {
        url = new URL(A.url);
      } catch {
        url = null;
      }
      if (!url || !A.url.startsWith("https://") || !P.hostUnder(url.hostname, A.moodleDomain)) {
        return void (await fail("That link is not a note file."));
      }
      const reply = await fetch(url.href, { credentials: "include" });
      if (!reply.ok) return void (await fail("The file returned " + reply.status));
      const bytes = new Uint8Array(await reply.arrayBuffer());
      if (bytes.length > 41943040) return void (await fail("That file is larger than 40 MB."));
      if (bytes.length < 5) return void (await fail("The file was empty."));
      await P.send(bytes, { name: A.name || "file", insert: true, token: A.token });
    } catch (error) {
      try {
        await fail(String((error as Error)?.message ?? error).slice(0, 300));
      } catch {
        /* nothing more to tell */
      }
    }
  })();
}

export function fileLinksScript(siteArgs: SiteArgs): string {
  return scriptText(fileLinksMain, fileParts, { ...siteArgs, style: FILE_STYLE, chrome: CHROME });
}

export function addAddressScript(siteArgs: SiteArgs, url: string, name: string, token: number): string {
  return scriptText(addAddressMain, fileParts, { ...siteArgs, url, name, token });
}
