/* The reply library: reads a chat site's newest answer as Markdown, tells
   whether the site is still writing, follows its visible reasoning, notices
   an error alert or a message-limit notice, and finds the send and stop
   buttons. One set of rules covers the three sites. Carried whole inside each
   step script that uses it; installs nothing. */
const tnReplySel = [
  '[data-message-author-role="assistant"]',
  'article[data-turn="assistant"]',
  ".agent-turn",
  ".font-claude-response",
  ".font-claude-message",
  '[data-testid="assistant-message"]',
  "model-response message-content",
  "message-content",
  ".model-response-text",
  "model-response",
  ':is(h1,h2,h3,h4,h5,h6)[data-conversation-role]:not([data-conversation-role="user"])',
];
const tnThinkSel = [
  '[data-cds="TurnStatus"]',
  "model-thoughts",
  '[data-test-id*="thought" i]',
  '[data-testid*="thinking" i]',
  '[data-testid*="reasoning" i]',
  '[class*="thinking-block" i]',
  '[class*="thoughts" i]',
  '[class*="reasoning" i]',
  '[aria-label*="thinking" i]',
];
const tnUserSel = '[data-message-author-role="user"], [data-testid="user-message"], user-query, [data-conversation-role="user"]';
const tnTurnSel = "[data-turn-key], [data-talvt-turn-state], article[data-turn]";
const tnTurnAttr = "data-talvt-turn-state";
const tnLimitRe =
  /(you(?:'|’)?(?:ve|re| have| are)? ?(?:hit|reached|exceeded|out of|run out of)|(?:hit|reached|exceeded) your|elérted)[^.\n]{0,35}(limit|cap|quota|korlát|messages)|(?:message|usage|rate|daily|hourly|5-hour|weekly) limit (?:reached|exceeded|hit)|limit (?:resets|will reset|reset)|(?:resets|come back|try again)(?: again)? (?:at|after|in|tomorrow)\b[^.\n]{0,40}\d|out of (?:free )?(?:messages|prompts|uses)/i;
const owSkip = "button, svg, style, script, .sr-only, [data-find-omitted], time, [datetime]";
const owBlockTags = ["P", "UL", "OL", "H1", "H2", "H3", "H4", "H5", "H6", "PRE", "TABLE", "BLOCKQUOTE", "HR", "DIV", "SECTION", "ARTICLE"];
const owChromeLine =
  /^(just now|edited|copied|regenerate|retry|good response|bad response|share|copy|claude (said|response)|chatgpt said|gemini said|\d+\s*(sec|secs|second|seconds|min|mins|minute|minutes|hr|hrs|hour|hours|d|day|days)\s*ago|responding|thinking|(?:\S+\s+){0,3}is (?:responding|thinking|typing|writing))[.…]*$/i;

function tnReplyCounts() {
  return tnReplySel.map((selector) => document.querySelectorAll(selector).length);
}

function tnReplyEl(el) {
  if (el && /^H[1-6]$/.test(el.tagName) && el.hasAttribute("data-conversation-role")) return el.parentElement || el;
  return el;
}

function tnLastTurn() {
  const turns = document.querySelectorAll(tnTurnSel);
  return turns.length ? turns[turns.length - 1] : null;
}

function tnTurnBusy() {
  const turn = tnLastTurn();
  if (!turn) return false;
  let state = turn.getAttribute(tnTurnAttr);
  if (state === null) {
    const inner = turn.querySelector("[" + tnTurnAttr + "]");
    state = inner ? inner.getAttribute(tnTurnAttr) : null;
  }
  if (state === null) return false;
  return !["complete", "done", "error", "failed"].includes(state.toLowerCase());
}

function tnOutsideChrome(el) {
  return !el.closest('nav, aside, header, form, [contenteditable="true"], [contenteditable=""], textarea, input');
}

function tnThinkEl() {
  const users = document.querySelectorAll(tnUserSel);
  const lastUser = users.length ? users[users.length - 1] : null;
  for (const selector of tnThinkSel) {
    let matches;
    try {
      matches = Array.from(document.querySelectorAll(selector));
    } catch (e) {
      continue;
    }
    const after = matches.filter(
      (el) => (!lastUser || lastUser.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING) && tnOutsideChrome(el),
    );
    const last = after.length ? after[after.length - 1] : null;
    if (last && String(last.innerText || "").trim()) return last;
  }
  return null;
}

function tnOpenThinking() {
  const block = tnThinkEl();
  if (!block) return;
  for (const button of block.querySelectorAll('button[aria-expanded="false"]')) button.click();
}

function tnThinking() {
  const block = tnThinkEl();
  if (!block) return null;
  const kept = [];
  const seen = new Set();
  for (const raw of String(block.innerText || "").split("\n")) {
    const line = raw.trim();
    const lower = line.toLowerCase();
    if (!line) continue;
    if (/^(show|hide) (thinking|reasoning|more|less)$/.test(lower)) continue;
    if (/^(thinking|reasoning|thought|thoughts)(\.+|…)?$/.test(lower)) continue;
    if (/^thought for\b/.test(lower)) continue;
    if (/^\d+(\.\d+)?\s*(s|sec|secs|m|min)$/.test(lower)) continue;
    if (lower === "running") continue;
    if (seen.has(lower)) continue;
    seen.add(lower);
    kept.push(line);
  }
  if (!kept.length) return null;
  const text = kept.join("\n");
  return text.length > 20000 ? text.slice(text.length - 20000) : text;
}

function tnPageError() {
  const scope = tnLastTurn() || document.querySelector("main") || document.body;
  if (!scope) return null;
  const alerts = Array.from(scope.querySelectorAll('[role="alert"]')).filter(owShown);
  if (!alerts.length) return null;
  const lines = String(alerts[alerts.length - 1].innerText || "")
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line && !["retry", "try again", "újra", "újrapróbálkozás"].includes(line.toLowerCase()));
  const text = lines.join(" ");
  return text ? text.slice(0, 200) : null;
}

function tnInsideReply(el) {
  const marks = tnReplySel.join(", ") + ", " + tnUserSel;
  if (el.closest(marks)) return true;
  return !!el.querySelector(marks);
}

function tnLimitNotice() {
  const candidates = document.querySelectorAll(
    '[role="alert"], [role="status"], [role="dialog"], [class*="banner" i], [class*="toast" i], [class*="limit" i], [data-testid*="limit" i], [data-testid*="banner" i], form *',
  );
  let best = null;
  for (const el of candidates) {
    if (el.children.length > 6) continue;
    const raw = String(el.textContent || "");
    if (raw.length < 20 || raw.length > 600 || !tnLimitRe.test(raw)) continue;
    if (!owShown(el)) continue;
    const text = String(el.innerText || "")
      .replace(/\s+/g, " ")
      .trim();
    if (text.length < 20 || text.length > 320 || !tnLimitRe.test(text)) continue;
    if (tnInsideReply(el)) continue;
    if (best === null || text.length < best.length) best = text;
  }
  return best;
}

function owShown(el) {
  if (!el || !el.getBoundingClientRect) return false;
  const box = el.getBoundingClientRect();
  return box.width > 0 && box.height > 0;
}

/* The first shown button that has the class, or whose trimmed aria-label
   matches the pattern. */
function owButton(cls, pattern) {
  for (const button of document.querySelectorAll("button")) {
    const hasClass = button.classList.contains(cls);
    const label = button.getAttribute("aria-label");
    if (!hasClass && label === null) continue;
    if (!owShown(button)) continue;
    if (hasClass || pattern.test(label.trim())) return button;
  }
  return null;
}

function owStopButton() {
  const word = /(^|[^\p{L}\p{N}_])(stop|interrupt|leállítás)(?![\p{L}\p{N}_])/u;
  for (const el of document.querySelectorAll('button, [role="button"]')) {
    if (!owShown(el)) continue;
    const text = [el.getAttribute("aria-label") || "", el.getAttribute("data-testid") || "", el.getAttribute("class") || ""]
      .join(" ")
      .toLowerCase();
    if (word.test(text)) return el;
  }
  return owButton("stop", /^(stop|interrupt)\b|^(válasz leállítása|leállítás)$/i);
}

function owSendButton() {
  const button = owButton("send-button", /^(send( message)?|üzenet küldése|küldés)$/i);
  if (!button || button.classList.contains("stop") || button === owStopButton()) return null;
  return button;
}

function owStopVisible() {
  return !!owStopButton();
}

function owTex(el) {
  const note = el.querySelector('annotation[encoding="application/x-tex"]');
  if (note) return String(note.textContent || "").trim();
  const math = el.getAttribute("data-math");
  return math === null ? null : math.trim();
}

function owInline(node) {
  if (node.nodeType === 3) return node.nodeValue || "";
  if (node.nodeType !== 1) return "";
  if (node.matches(".katex-display, .math-block")) {
    const tex = owTex(node);
    if (tex !== null) return "\n$$" + tex + "$$\n";
  }
  if (node.matches(".katex, .math-inline, [data-math]")) {
    const tex = owTex(node);
    if (tex !== null) return "$" + tex + "$";
  }
  if (node.matches(owSkip)) return "";
  if (node.tagName === "BR") return "\n";
  const inner = Array.from(node.childNodes).map(owInline).join("");
  const tag = node.tagName;
  if ((tag === "STRONG" || tag === "B") && inner.trim()) return "**" + inner + "**";
  if ((tag === "EM" || tag === "I") && inner.trim()) return "*" + inner + "*";
  if (tag === "CODE" && !node.closest("pre")) return "`" + inner + "`";
  return inner;
}

function owHasBlocks(el) {
  for (const child of el.children) {
    if (owBlockTags.includes(child.tagName) || child.tagName.includes("-")) return true;
  }
  return false;
}

function owList(list, depth) {
  const lines = [];
  let number = 0;
  for (const item of list.children) {
    if (item.tagName !== "LI") continue;
    number += 1;
    const copy = item.cloneNode(true);
    for (const nested of copy.querySelectorAll("ul, ol")) nested.remove();
    const text = owInline(copy).replace(/\s+/g, " ").trim();
    const marker = list.tagName === "OL" ? number + ". " : "- ";
    lines.push("  ".repeat(depth) + marker + text);
    for (const nested of item.querySelectorAll(":scope > ul, :scope > ol")) lines.push(...owList(nested, depth + 1));
  }
  return lines;
}

function owBlocks(el) {
  const pieces = [];
  for (const child of el.childNodes) {
    if (child.nodeType === 3) {
      const text = String(child.nodeValue || "").trim();
      if (text) pieces.push(text);
      continue;
    }
    if (child.nodeType !== 1 || child.matches(owSkip)) continue;
    const tag = child.tagName;
    if (/^H[1-6]$/.test(tag)) pieces.push("#".repeat(Math.min(Number(tag[1]), 4)) + " " + owInline(child).trim());
    else if (tag === "P") pieces.push(owInline(child));
    else if (tag === "UL" || tag === "OL") pieces.push(owList(child, 0).join("\n"));
    else if (tag === "PRE") pieces.push("```\n" + String(child.innerText || "").replace(/\n$/, "") + "\n```");
    else if (tag === "HR") pieces.push("---");
    else if (tag === "BLOCKQUOTE")
      pieces.push(
        owInline(child)
          .split("\n")
          .map((line) => "> " + line)
          .join("\n"),
      );
    else if (tag === "TABLE")
      pieces.push(
        Array.from(child.querySelectorAll("tr"))
          .map((row) =>
            Array.from(row.children)
              .map((cell) => owInline(cell).trim())
              .join(" | "),
          )
          .join("\n"),
      );
    else if (child.matches(".katex-display, .math-block")) pieces.push(owInline(child));
    else if (owHasBlocks(child)) pieces.push(...owBlocks(child));
    else {
      const text = owInline(child);
      if (text) pieces.push(text);
    }
  }
  return pieces;
}

function owMd(el) {
  if (!el) return "";
  const pieces = owBlocks(el).filter((piece) => piece.trim() && !owChromeLine.test(piece.trim()));
  return pieces
    .join("\n\n")
    .replace(/\n*\s*(just now|edited|\d+\s*(sec|secs|second|seconds|min|mins|minute|minutes|hr|hrs|hour|hours)\s+ago)\s*$/i, "")
    .trim();
}
