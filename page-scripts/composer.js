/* The composer library: finds a chat site's message box and counts what shows
   that files arrived (names on the page, attachment chips, files held by file
   inputs). Carried whole inside each step script; installs nothing. */
function owBox() {
  const selectors = [
    "#prompt-textarea",
    'div#prompt-textarea[contenteditable="true"]',
    "textarea#prompt-textarea",
    'div.ProseMirror[contenteditable="true"]',
    'rich-textarea [contenteditable="true"]',
    '.ql-editor[contenteditable="true"]',
    '[contenteditable="true"][role="textbox"]',
    "textarea",
  ];
  for (const selector of selectors) {
    for (const el of document.querySelectorAll(selector)) {
      const box = el.getBoundingClientRect();
      if (box.width > 60 && box.height > 8) return el;
    }
  }
  return null;
}

/* Depth first over text nodes and elements, shadow trees included:
   fn(text node, null) and fn(element, element). */
function owWalk(node, fn) {
  if (!node) return;
  if (node.nodeType === 11) {
    for (const child of Array.from(node.childNodes)) owWalk(child, fn);
    return;
  }
  if (node.nodeType === 3) {
    fn(node, null);
    return;
  }
  if (node.nodeType !== 1) return;
  fn(node, node);
  if (node.shadowRoot) owWalk(node.shadowRoot, fn);
  for (const child of Array.from(node.childNodes)) owWalk(child, fn);
}

function owBlob() {
  const parts = [];
  owWalk(document.body, (node, el) => {
    if (!el) {
      parts.push(node.nodeValue || "");
      return;
    }
    parts.push("\n");
    const values = [];
    for (const name of ["title", "aria-label", "alt", "data-name", "aria-description"]) {
      const value = el.getAttribute(name);
      if (value) values.push(value);
    }
    if (values.length) parts.push(values.join("\n"));
  });
  return parts.join("").toLowerCase();
}

/* A mark's key: its first 18 characters, lower-cased (and trimmed when counting). */
function owKey(mark, trim) {
  let text = String(mark).toLowerCase();
  if (trim) text = text.trim();
  return Array.from(text).slice(0, 18).join("");
}

function owHits(blob, mark) {
  const key = owKey(mark, true);
  if (Array.from(key).length < 3) return 0;
  let count = 0;
  let at = blob.indexOf(key);
  while (at !== -1) {
    count += 1;
    at = blob.indexOf(key, at + key.length);
  }
  return count;
}

function owCount(marks) {
  if (!Array.isArray(marks)) return [];
  const blob = owBlob();
  return marks.map((mark) => owHits(blob, mark));
}

function owChip(el) {
  if (!el || el.nodeType !== 1) return false;
  const tag = String(el.tagName).toLowerCase();
  if (tag === "img") {
    const src = String(el.getAttribute("src") || "");
    return src.startsWith("blob:") || src.startsWith("data:image");
  }
  if (tag.includes("file-preview") || tag.includes("uploader-file")) return true;
  if (typeof el.className !== "string") return false;
  return /file-preview|file-chip|attachment-chip|uploaded-file|upload-preview/.test(el.className.toLowerCase());
}

function owChips() {
  let count = 0;
  owWalk(document.body, (node, el) => {
    if (el && owChip(el)) count += 1;
  });
  return count;
}

function owHeld(marks) {
  if (!Array.isArray(marks)) return 0;
  const names = [];
  owWalk(document.body, (node, el) => {
    if (el && el.tagName === "INPUT" && String(el.type).toLowerCase() === "file" && el.files) {
      for (const file of Array.from(el.files)) names.push(String(file.name).toLowerCase());
    }
  });
  let count = 0;
  for (const mark of marks) {
    const key = owKey(mark, false);
    if (Array.from(key).length >= 3 && names.some((name) => name.includes(key))) count += 1;
  }
  return count;
}

function owSleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
