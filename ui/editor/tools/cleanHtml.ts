// Cleaning rich text pasted into a text window. The HTML is parsed into an
// inert document (nothing loads, no script runs) and rebuilt from what is
// allowed; links keep only web and mail addresses and pictures only inline
// data, since a remote picture would load in the main webview.

const DROP = "script, style, meta, link, title, head, iframe, object, embed, svg, noscript, template";
const STYLES = [
  "color",
  "font-family",
  "font-size",
  "font-weight",
  "font-style",
  "text-decoration-line",
  "vertical-align",
];
const ATTRS = new Set(["href", "src", "alt", "colspan", "rowspan", "color", "face"]);

/** Removes ASCII white space and control characters, as URL parsers do. */
function compact(url: string): string {
  let out = "";
  for (const ch of url) {
    const c = ch.charCodeAt(0);
    if (c > 0x20 && c !== 0x7f) out += ch;
  }
  return out.toLowerCase();
}

export function safeHref(value: string): boolean {
  const v = compact(value);
  return v.startsWith("http:") || v.startsWith("https:") || v.startsWith("mailto:");
}

export function safeSrc(value: string): boolean {
  return compact(value).startsWith("data:image/");
}

export function cleanPastedHtml(html: string, parser: DOMParser = new DOMParser()): string {
  const doc = parser.parseFromString(html, "text/html");
  const clip = doc.querySelector("[data-tn-clip]");
  const fromUs = !!clip;
  const root = (clip ?? doc.body) as HTMLElement | null;
  if (!root) return "";
  root.querySelectorAll(DROP).forEach((el) => el.remove());
  const walker = doc.createTreeWalker(root, 0x80 /* comments */);
  const comments: Node[] = [];
  while (walker.nextNode()) comments.push(walker.currentNode);
  comments.forEach((c) => c.parentNode?.removeChild(c));
  const keepStyles = fromUs ? [...STYLES, "background-color"] : STYLES;
  root.querySelectorAll("*").forEach((el) => {
    const style = (el as HTMLElement).style;
    const kept = keepStyles.map((name) => [name, style?.getPropertyValue(name) ?? ""] as const).filter(([, v]) => v);
    for (const attr of [...el.attributes]) {
      const name = attr.name.toLowerCase();
      const ours = fromUs && (name === "class" || name.startsWith("data-") || name === "contenteditable");
      if (name === "href" ? safeHref(attr.value) : name === "src" ? safeSrc(attr.value) : ATTRS.has(name) || ours)
        continue;
      el.removeAttribute(attr.name);
    }
    if (kept.length) el.setAttribute("style", kept.map(([n, v]) => `${n}: ${v}`).join("; "));
  });
  return root.innerHTML;
}
