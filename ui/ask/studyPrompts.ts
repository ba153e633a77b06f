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
