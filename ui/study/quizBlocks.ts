// The card and review blocks of an assistant's reply, read leniently: chat
// sites curl quotes, wrap JSON in fences, leave trailing commas and break
// lines inside strings, and the reader takes all of that. Also the score of
// a marked quiz.

export interface QuizCard {
  id: string;
  topic: string;
  question: string;
  answer: string;
}

export type Mark = "correct" | "partial" | "incorrect";

export interface CardReview {
  id: string;
  mark: Mark;
  note: string;
}

export interface QuizReport {
  reviews: CardReview[];
  recap: string;
  focus: string[];
}

export const NO_REVIEW_NOTE = "No review came back for this card.";

// U+201F written as an escape: no shipped font draws it.
const CURLY = new Set(["“", "”", "„", "\u201f", "″", "«", "»"]);
const OPENERS = new Set(["{", "[", ":", ","]);
const CLOSERS = new Set([":", ",", "}", "]"]);

/** Curly quotes that stand where JSON needs a straight one become straight; trailing commas go. */
export function straightenQuotes(text: string): string {
  const chars = [...text];
  const out = chars.slice();
  const nearest = (from: number, step: number): string | null => {
    for (let i = from; i >= 0 && i < chars.length; i += step) if (!/\s/.test(chars[i])) return chars[i];
    return null;
  };
  for (let i = 0; i < chars.length; i++) {
    if (!CURLY.has(chars[i])) continue;
    const before = nearest(i - 1, -1);
    const after = nearest(i + 1, 1);
    if (before === null || OPENERS.has(before) || after === null || CLOSERS.has(after)) out[i] = '"';
  }
  return out.join("").replace(/,(?=\s*[}\]])/g, "");
}

/** Raw line feeds inside JSON strings become "\n"; raw carriage returns there go. */
function escapeBreaksInStrings(text: string): string {
  let out = "";
  let inString = false;
  let escaped = false;
  for (const ch of text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (ch === "\\") escaped = true;
      else if (ch === '"') inString = false;
      else if (ch === "\n") {
        out += "\\n";
        continue;
      } else if (ch === "\r") continue;
    } else if (ch === '"') inString = true;
    out += ch;
  }
  return out;
}

/** A piece of reply text parsed as JSON, or null. */
export function readJsonLeniently(piece: string): unknown {
  const text = straightenQuotes(piece.trim().replace(/^\uFEFF/, ""));
  try {
    return JSON.parse(text) as unknown;
  } catch {
    try {
      return JSON.parse(escapeBreaksInStrings(text)) as unknown;
    } catch {
      return null;
    }
  }
}

function holding(value: unknown, key: string): Record<string, unknown> | null {
  return value && typeof value === "object" && !Array.isArray(value) && key in value
    ? (value as Record<string, unknown>)
    : null;
}

/** The balanced object starting at `start` (a "{"), braces counted outside strings. */
function balancedObject(text: string, start: number): string | null {
  let depth = 0;
  let inString = false;
  let escaped = false;
  for (let i = start; i < text.length; i++) {
    const ch = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (ch === "\\") escaped = true;
      else if (ch === '"') inString = false;
      continue;
    }
    if (ch === '"') inString = true;
    else if (ch === "{") depth++;
    else if (ch === "}" && --depth === 0) return text.slice(start, i + 1);
  }
  return null;
}

const MARKED = /<<<\s*TESSARINE_(?:CARDS|REVIEW)\s*>>>([\s\S]*?)<<<\s*END\s*>>>/gi;
const FENCED = /```(?:json)?[^\S\n]*\n?([\s\S]*?)```/gi;

/** The JSON object of a reply that holds `key` ("cards" or "reviews"), or null. */
export function findBlock(reply: string, key: string): Record<string, unknown> | null {
  const text = straightenQuotes(reply);
  for (const pattern of [MARKED, FENCED]) {
    for (const match of text.matchAll(pattern)) {
      const found = holding(readJsonLeniently(match[1]), key);
      if (found) return found;
    }
  }
  const quoted = '"' + key + '"';
  for (let at = text.indexOf(quoted); at >= 0; at = text.indexOf(quoted, at + 1)) {
    const start = text.lastIndexOf("{", at);
    if (start < 0) continue;
    const object = balancedObject(text, start);
    const found = object ? holding(readJsonLeniently(object), key) : null;
    if (found) return found;
  }
  return null;
}

const textOf = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

export function readCards(reply: string): QuizCard[] {
  const list = findBlock(reply, "cards")?.cards;
  if (!Array.isArray(list)) return [];
  const cards: QuizCard[] = [];
  list.forEach((item, index) => {
    if (!item || typeof item !== "object" || Array.isArray(item)) return;
    const o = item as Record<string, unknown>;
    const question = textOf(o.question) || textOf(o.q);
    const answer = textOf(o.answer) || textOf(o.a);
    if (!question || !answer) return;
    cards.push({ id: textOf(o.id) || String(index + 1), topic: textOf(o.topic), question, answer });
  });
  return cards;
}

export function readMark(value: unknown): Mark {
  const mark = textOf(value).toLowerCase();
  if (mark.startsWith("correct") || mark === "right") return "correct";
  if (mark.startsWith("partial") || mark.includes("incomplete") || mark.includes("small")) return "partial";
  return "incorrect";
}

/** The report for these cards, in card order, or null when the reply holds no usable review. */
export function readReview(reply: string, cards: readonly QuizCard[]): QuizReport | null {
  const block = findBlock(reply, "reviews");
  if (!block || !Array.isArray(block.reviews)) return null;
  const byId = new Map<string, CardReview>();
  for (const item of block.reviews) {
    if (!item || typeof item !== "object" || Array.isArray(item)) continue;
    const o = item as Record<string, unknown>;
    const id = textOf(o.id);
    if (!id) continue;
    byId.set(id, { id, mark: readMark(o.mark), note: textOf(o.note) || textOf(o.comment) || textOf(o.response) });
  }
  if (byId.size === 0) return null;
  const focus = Array.isArray(block.focus)
    ? block.focus
        .map(textOf)
        .filter((f) => f !== "")
        .slice(0, 3)
    : [];
  return {
    reviews: cards.map((c) => byId.get(c.id) ?? { id: c.id, mark: "incorrect", note: NO_REVIEW_NOTE }),
    recap: textOf(block.recap),
    focus,
  };
}

export interface Score {
  correct: number;
  partial: number;
  incorrect: number;
  pct: number;
}

/** The counts of the marks and the percentage, a partial worth half, halves rounded up. */
export function scoreOf(report: Pick<QuizReport, "reviews">): Score {
  let correct = 0;
  let partial = 0;
  let incorrect = 0;
  for (const r of report.reviews) {
    if (r.mark === "correct") correct++;
    else if (r.mark === "partial") partial++;
    else incorrect++;
  }
  const n = Math.max(1, report.reviews.length);
  // Whole numbers only, so a half is exactly a half: pct = (2c + p) * 100 / 2n, rounded half up.
  const num = (2 * correct + partial) * 100;
  const den = 2 * n;
  return { correct, partial, incorrect, pct: Math.floor((2 * num + den) / (2 * den)) };
}
