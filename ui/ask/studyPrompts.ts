// Fixed texts the study tools send to a chat assistant: the student's profile
// lines, the analyze prompts and the attachment notice.

import { readStore } from "./runner";

export const ATTACHMENT_NOTICE =
  "Each note is attached twice: as a PDF (the page as I see it, with drawings, diagrams and slides) and as Markdown (the same text with its layout and colours). PDFs that sat on the page are attached too.";

export interface StudyProfile {
  about: string;
  language: string | null;
}

export function parseLanguages(text: string | null): string[] {
  return (text ?? "")
    .split(",")
    .map((l) => l.trim())
    .filter((l) => l !== "");
}

export function studyProfile(read: (key: string) => string | null = readStore): StudyProfile {
  const languages = parseLanguages(read("tn.study.languages"));
  const chosen = (read("tn.study.language") ?? "").trim();
  return {
    about: (read("tn.study.about") ?? "").trim(),
    language: languages.includes(chosen) ? chosen : (languages[0] ?? null),
  };
}

/** The prompt with the student's profile lines after a blank line, when there are any. */
export function withProfileLines(prompt: string, profile: StudyProfile = studyProfile()): string {
  const lines: string[] = [];
  if (profile.about) lines.push("About the student: " + profile.about);
  if (profile.language) lines.push("Answer in " + profile.language + ".");
  return lines.length ? prompt + "\n\n" + lines.join("\n") : prompt;
}

export type AnalyzeAction = "explain" | "solve" | "factcheck";
export const ANALYZE_ACTIONS: readonly AnalyzeAction[] = ["explain", "solve", "factcheck"];
export const ANALYZE_LABELS: Record<AnalyzeAction, string> = {
  explain: "Explain",
  solve: "Solve",
  factcheck: "Verify",
};
export const ANALYZE_ICONS: Record<AnalyzeAction, string> = { explain: "☀", solve: "∑", factcheck: "✓" };

export const ANALYZE_PROMPTS: Record<AnalyzeAction, string> = {
  explain: "Explain what is shown in this image clearly and briefly. Keep formulas in their original notation.",
  solve:
    "Solve the problem shown in this image. Show the main steps, keep the original notation, and give the final answer.",
  factcheck:
    'Verify the claims or work shown in this image. Identify for yourself each mistake, missing unit, or wrong step and locate where it is. For wrong facts, list the corrections. For wrong reasoning, explain step by step how to correct my work. If everything is correct, say so briefly. Otherwise, begin with "Corrections:", start directly with the first mistake, and explain each correction clearly.',
};

const PROMPT_STARTS: Record<AnalyzeAction, string> = {
  explain: "Explain what is shown in this image",
  solve: "Solve the problem shown in this image",
  factcheck: "Verify the claims or work shown in this image",
};

/** Which analyze prompt a sent text is, and whether it was for a changed area. */
export function recognisePrompt(text: string): { action: AnalyzeAction; again: boolean } | null {
  let rest = text;
  let again = false;
  if (rest.startsWith("I changed the area;")) {
    const stop = rest.indexOf(".");
    rest = stop >= 0 ? rest.slice(stop + 1).trimStart() : "";
    again = true;
  }
  for (const action of ANALYZE_ACTIONS) if (rest.startsWith(PROMPT_STARTS[action])) return { action, again };
  return null;
}

export function isAnalyzeAction(value: unknown): value is AnalyzeAction {
  return value === "explain" || value === "solve" || value === "factcheck";
}

// ---- note text --------------------------------------------------------------

interface TextRun {
  text?: unknown;
}
interface TextBlockJson {
  kind?: unknown;
  runs?: unknown;
  rows?: unknown;
}

function runsText(runs: unknown): string {
  return Array.isArray(runs)
    ? runs.map((r) => (typeof (r as TextRun)?.text === "string" ? (r as TextRun).text : "")).join("")
    : "";
}

function blockText(block: TextBlockJson): string {
  if (block?.kind === "table" && Array.isArray(block.rows)) {
    return block.rows
      .map((row) => {
        const cells = (row as { cells?: unknown })?.cells;
        if (!Array.isArray(cells)) return "";
        return cells
          .map((cell) => {
            const blocks = (cell as { blocks?: unknown })?.blocks;
            return Array.isArray(blocks) ? blocks.map((b) => runsText((b as TextBlockJson)?.runs)).join(" ") : "";
          })
          .join(" | ");
      })
      .join("\n");
  }
  return runsText(block?.runs);
}

/** The typed text of a note document: its text windows top to bottom, then left to right. */
export function noteText(doc: unknown): string {
  const objects = (doc as { canvas?: { objects?: unknown } } | null)?.canvas?.objects;
  if (!Array.isArray(objects)) return "";
  const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
  const texts = objects
    .filter((o) => (o as { type?: unknown })?.type === "text")
    .map((o) => o as { x?: unknown; y?: unknown; blocks?: unknown })
    .sort((a, b) => num(a.y) - num(b.y) || num(a.x) - num(b.x))
    .map((o) => (Array.isArray(o.blocks) ? o.blocks.map((b) => blockText(b as TextBlockJson)).join("\n") : "").trim())
    .filter((t) => t !== "");
  return texts.join("\n\n");
}

export function wordCount(text: string): number {
  const t = text.trim();
  return t === "" ? 0 : t.split(/\s+/).length;
}

/** The first line of the text holding the query (any case), cut to 140 characters. */
export function matchingLine(text: string, query: string): string | null {
  const q = query.trim().toLowerCase();
  if (!q) return null;
  const line = text.split("\n").find((l) => l.toLowerCase().includes(q));
  return line === undefined ? null : cutText(line.trim(), 140);
}

export function hitSnippet(hit: { snippet: string }): string {
  return hit.snippet.replace(/\s+/g, " ").trim();
}

/**
 * The first `limit` UTF-16 units of a text; a cut that would fall between the
 * two halves of a surrogate pair keeps the pair whole, since a lone half makes
 * the request text invalid.
 */
export function cutText(text: string, limit: number): string {
  if (text.length <= limit) return text;
  let end = limit;
  const before = text.charCodeAt(end - 1);
  if (end > 0 && before >= 0xd800 && before <= 0xdbff) end += 1;
  return text.slice(0, end);
}

// ---- study sheets -----------------------------------------------------------

export const NOTE_LIMIT = 14_000;
export const PASTE_LIMIT = 28_000;
export const PASTE_HEAD = 12_000;
export const NOTE_CUT_MARK = "[this note was cut here]";
export const REST_ATTACHED = "[The rest is in the attached notes file. Treat that file as the source.]";

export type StudyTask = "sheet" | "formulas" | "quiz" | "explain";
export type StudyDepth = "short" | "study" | "full";

export const STUDY_TASKS: readonly { id: StudyTask; label: string; hint: string }[] = [
  { id: "sheet", label: "Study sheet", hint: "The one to reread before a problem set." },
  { id: "formulas", label: "Formulas", hint: "Notation, symbols, and when each formula applies." },
  { id: "quiz", label: "Quiz", hint: "Cards you answer here, then one submit for a mark and a recap." },
  { id: "explain", label: "Explain", hint: "A reread before a problem set." },
];

export const STUDY_DEPTHS: readonly { id: StudyDepth; label: string; instruction: string }[] = [
  {
    id: "short",
    label: "Short",
    instruction: "Keep it to a few minutes of reading. Use compact prose and only essential detail.",
  },
  {
    id: "study",
    label: "Standard",
    instruction: "Make it complete enough for one study session, with no padding or repeated points.",
  },
  {
    id: "full",
    label: "Thorough",
    instruction: "Cover every relevant note and condition thoroughly, without repetition or invented filler.",
  },
];

const TASK_LINES: Record<StudyTask, readonly string[]> = {
  sheet: [
    "Produce a study sheet with these sections, in this order:",
    "1. Title",
    "2. What this is about, in a short prose opening.",
    '3. The ideas worth keeping, in the order they should be learned. After each major point, name the source note in brackets. Under the hardest idea, add one line headed "Why this step holds" and justify it from the notes.',
    "4. Formulas and definitions. Keep the notes' notation, then give a compact symbol table that defines every symbol at its first use and states any conditions written in the notes.",
    "5. Easy mistakes: identify likely bad steps, unit or sign errors, and what breaks when a stated condition is not met.",
    "6. A short recap of about ten lines.",
  ],
  formulas: [
    "Produce a formula sheet:",
    "1. Title",
    "2. One line on what these notes cover.",
    "3. Every formula, definition, and named quantity that appears, grouped by topic. Copy the notation exactly and define each symbol the first time it appears.",
    "4. For each group, state when the formulas apply and any assumptions or effects the notes say were neglected. Do not supply missing standard assumptions.",
    "5. Easy mix-ups: contrast similar formulas, signs, units, and conditions, and state what each formula is doing.",
  ],
  quiz: [
    "Write a closed-book quiz as study cards. The app reads only the block below, so reply with nothing else.",
    "",
    "<<<TESSARINE_CARDS>>>",
    '{"cards":[{"id":"1","topic":"short topic","question":"what the student is asked","answer":"the key, with the notes\' notation"}]}',
    "<<<END>>>",
    "",
    "Eight to fourteen cards. Mix recall, why a step holds, and what breaks if a condition changes. question has no hint of the key. If the notes do not settle an answer, the answer says what is missing.",
    "Write short sentences. Put a quoted sentence on its own line in *italics*, with a blank line before the question about it. Number several asks 1. 2. 3. on consecutive lines, with no blank line between them. The answer is a few short lines, not a paragraph. In the JSON, a line break is \\n and a blank line is \\n\\n.",
  ],
  explain: [
    "Explain the material as a reread before a problem set:",
    "1. Tell the story of the topic in a few short paragraphs.",
    "2. Identify the part that is doing the real work and explain why its key step holds using only the notes.",
    "3. Read one formula from the notes term by term. Keep its notation, define every symbol at first use, and explain the move the formula is making.",
    "4. Say what to try first on a problem of this kind, plus one unit, sign, or condition check supported by the notes.",
    "Do not add facts that are not in the notes.",
  ],
};

const SHEET_HEAD = [
  "You are helping an aerospace engineering student turn their own lecture notes into something they can study from.",
  "Use only what is in the notes. If a number, formula, or claim is not there, say it is not in the notes. Do not invent citations, values, or standard results to fill a gap.",
  "If a diagram or slide is attached, describe only what is actually visible and tie it to the text.",
  "When something is ambiguous, say what is missing instead of guessing the standard result.",
  "Keep equations accurate. Plain text is fine, and so is LaTeX when the notes used it. Do not simplify a formula into a different one.",
  "Write in clear prose: short paragraphs, and a list only when a list is the right shape. No pep talk.",
];

export interface PromptNote {
  title: string;
  text: string;
}

export interface StudySheetPrompt {
  prompt: string;
  /** The whole notes text, for a notes file. */
  file: string;
  pastedAll: boolean;
}

function noteTitle(title: string): string {
  return title.trim() || "Untitled";
}

/** A note's text as the prompts carry it: trimmed, cut at 14,000 characters with a mark. */
export function promptNoteText(text: string): string {
  const t = text.trim();
  if (t.length <= NOTE_LIMIT) return t;
  return cutText(t, NOTE_LIMIT).trimEnd() + "\n\n" + NOTE_CUT_MARK;
}

function notesSections(notes: readonly PromptNote[]): string {
  return notes
    .map((n) => "## " + noteTitle(n.title) + "\n\n" + (promptNoteText(n.text) || "(this note has no text boxes)"))
    .join("\n\n");
}

export function studySheetPrompt(args: {
  notes: readonly PromptNote[];
  topic: string;
  depth: StudyDepth;
  task: StudyTask;
  attached: boolean;
}): StudySheetPrompt {
  const block = notesSections(args.notes);
  const pastedAll = block.length <= PASTE_LIMIT;
  const pasted = pastedAll ? block : cutText(block, PASTE_HEAD).trimEnd() + "\n\n" + REST_ATTACHED;
  const topic = args.topic.trim();
  const depth = STUDY_DEPTHS.find((d) => d.id === args.depth) ?? STUDY_DEPTHS[1];
  const lines = [
    ...SHEET_HEAD,
    depth.instruction,
    TASK_LINES[args.task].join("\n"),
    topic
      ? "The student asked about this topic: " +
        topic +
        ". Stay on it, and skip anything in the notes that does not bear on it."
      : "Cover the notes they included.",
    "",
  ];
  if (args.attached)
    lines.push(ATTACHMENT_NOTICE, "Notes: " + args.notes.map((n) => noteTitle(n.title)).join(", ") + ".");
  else lines.push("Notes:", "", pasted || "(no note text was included)");
  return { prompt: lines.join("\n"), file: block || "(no note text)", pastedAll };
}

// ---- quizzes ----------------------------------------------------------------

export type QuizKind = "mixed" | "recall" | "why" | "problems";

export const QUIZ_KINDS: readonly { id: QuizKind; label: string; hint: string; instruction: string }[] = [
  {
    id: "mixed",
    label: "Mixed",
    hint: "Recall, why a step holds, and what breaks when a condition changes.",
    instruction: "Mix recall, why a step holds, and what breaks if a condition changes.",
  },
  {
    id: "recall",
    label: "Recall",
    hint: "Definitions, formulas and facts, as the notes give them.",
    instruction: "Ask for definitions, formulas, symbols and facts exactly as the notes give them. No derivations.",
  },
  {
    id: "why",
    label: "Why & conditions",
    hint: "Why a step holds, what it assumes, and what changes with a condition.",
    instruction:
      "Ask why a step or formula holds, which assumption it needs, and what breaks or changes if a condition changes.",
  },
  {
    id: "problems",
    label: "Problems",
    hint: "Short problems to solve, like the notes' examples.",
    instruction:
      "Each card is a short problem to solve, set up like the notes' examples. The answer shows the key steps and the result. Use only methods in the notes. If the notes give no values, keep the problem symbolic.",
  },
];

export function quizKind(id: string) {
  return QUIZ_KINDS.find((k) => k.id === id) ?? QUIZ_KINDS[0];
}

export const AREA_SENTENCE =
  "The attached image(s) show the part of my notes to quiz on: typed text, handwriting, drawings and slides. Quiz only on what they show.";

export function chatQuizPrompt(args: { count: number; kind: string; topic?: string; area: boolean }): string {
  const topic = (args.topic ?? "").trim();
  const parts = [
    "Quiz me from " +
      (args.area ? "the attached part of my notes" : "these notes") +
      " only, one question at a time, " +
      args.count +
      " questions in all.",
    quizKind(args.kind).instruction,
    topic ? "Stay on this topic: " + topic + "." : "",
    "Wait for my answer before saying what I missed and asking the next question. After the last one, give my score and up to three topics to revise.",
  ];
  return parts.filter((p) => p !== "").join(" ");
}

export const CARDS_EXAMPLE =
  '{"cards":[{"id":"1","topic":"Describe then analyze","question":"Why is this only a description?\\n\\n*At higher angles of attack, the measured drag coefficient increased.*\\n\\nWhat does this add?\\n\\n*After flow separation began, drag rose more rapidly.*","answer":"The first only reports what was measured.\\n\\nThe second names the cause: separation, then more pressure drag."}]}';

export function cardsPrompt(args: {
  count: number;
  kind: string;
  topic?: string;
  notes: readonly PromptNote[];
  attached: boolean;
  area: boolean;
}): string {
  const topic = (args.topic ?? "").trim();
  const lines = [
    "You are writing a closed-book quiz from a student's own notes.",
    "Use only what is in the notes. If a number, formula, or claim is not there, the answer says it is not in the notes. Do not invent values.",
    "Keep the notes' notation. LaTeX inside $...$ is fine. Do not rewrite a formula into a different one.",
    "Write exactly " + args.count + " cards. " + quizKind(args.kind).instruction,
    topic
      ? "Stay on this topic: " + topic + ". Skip anything in the notes that does not bear on it."
      : "Cover the notes they included.",
    "Reply with nothing except this block:",
    "",
    "<<<TESSARINE_CARDS>>>",
    CARDS_EXAMPLE,
    "<<<END>>>",
    "",
    "question is what the student sees, with no hint of the key. answer is the key. topic is two or three words. ids are 1, 2, 3… One JSON object. No markdown fence and no text outside the block.",
    'The quotation marks in that JSON must be the straight " character. Do not use curly quotes.',
    "Write questions a student can read at a glance. Short sentences. One idea each. Do not pack two quotations and several asks into one sentence.",
    "A question is at most a few short lines. If you quote the notes, put that sentence on its own line, in *italics*, with a blank line before the question about it.",
    "If the card asks more than one thing, number them 1. 2. 3. on consecutive lines. Do not put a blank line between those lines, and do not start every line with 1.",
    "answer is a few short lines in the same shape, not a paragraph.",
    "Inside a JSON string, a line break is the two characters \\n and a blank line is \\n\\n. Bold is **like this**. Do not put a raw line break inside the JSON.",
    "",
  ];
  const hasNotes = args.notes.length > 0;
  if (args.area && !hasNotes) {
    lines.push(AREA_SENTENCE);
    return lines.join("\n");
  }
  if (args.area) lines.push(AREA_SENTENCE, "");
  if (args.attached)
    lines.push(
      "Each note is attached as a PDF (the page, with drawings and slides) and as Markdown. Notes: " +
        args.notes.map((n) => noteTitle(n.title)).join(", ") +
        ".",
    );
  else
    lines.push(
      "Notes:",
      "",
      notesSections(args.notes) || "(no note text)",
      "",
      "The same pages may also be attached as PDF and Markdown. Use a drawing or slide when the text does not show it.",
    );
  return lines.join("\n");
}

/** The cards prompt for the AI notebook's own sources. */
export function sourcesCardsPrompt(count: number, language?: string | null): string {
  const lines = [
    "You are writing a closed-book quiz from this notebook's sources only.",
    "Use only what those sources say. If a number, formula, or claim is not there, the answer says it is not in the sources.",
    "Write exactly " + count + " cards. Mix recall and why a step holds.",
    language && language.trim() ? "Write the cards in " + language.trim() + "." : "",
    "Reply with nothing except this block:",
    "<<<TESSARINE_CARDS>>>",
    '{"cards":[{"id":"1","topic":"two words","question":"One short question.","answer":"The key, in a few short lines."}]}',
    "<<<END>>>",
    "question is what the student sees. answer is the key. topic is two or three words. ids are 1, 2, 3… One JSON object, straight quotes, no text outside the block.",
    "Inside a JSON string, a line break is the two characters \\n.",
  ];
  return lines.filter((l) => l !== "").join("\n");
}

export interface PromptCard {
  id: string;
  topic: string;
  question: string;
  answer: string;
}

export function reviewPrompt(cards: readonly PromptCard[], answers: Readonly<Record<string, string>>): string {
  const lines = [
    "Grade this closed-book quiz. The key is the source of truth. A blank answer is incorrect.",
    "Reply with nothing except this block:",
    "",
    "<<<TESSARINE_REVIEW>>>",
    '{"reviews":[{"id":"1","mark":"correct","note":"one or two sentences"}],"recap":"two or three sentences on how they did","focus":["topic to revise"]}',
    "<<<END>>>",
    "",
    "mark is exactly one of: correct, partial, incorrect.",
    "correct: the idea and the result the key requires are there.",
    "partial: the direction is right, but the answer is incomplete or has a small mistake (sign, unit, missing condition).",
    "incorrect: wrong, blank, or contradicted by the key.",
    "note: what was right, and the smallest fix. No praise.",
    "recap: how they did, in two or three sentences.",
    "focus: up to three short topics to revise, taken from the weaker cards. An empty list if every card is correct.",
    'One JSON object. No markdown fence and no text outside the block. Use straight " quotation marks in the JSON.',
    "",
    cards
      .map((c, i) =>
        [
          "Card " + (i + 1) + " (id " + c.id + ")",
          "Topic: " + (c.topic || "general"),
          "Question: " + c.question,
          "Key: " + c.answer,
          "Student: " + ((answers[c.id] ?? "").trim() || "(blank)"),
        ].join("\n"),
      )
      .join("\n\n"),
  ];
  return lines.join("\n");
}
