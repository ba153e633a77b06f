// Markdown handed over by other panes ("tn:insert-markdown") as text-window
// blocks. Only the line structure is kept: one paragraph per line, list
// markers as bullets and indents, heading and emphasis marks dropped.

import type { Paragraph } from "../editor/model";

export function markdownBlocks(markdown: string): Paragraph[] {
  const lines = markdown.replace(/\r\n?/g, "\n").split("\n");
  while (lines.length > 1 && lines[lines.length - 1].trim() === "") lines.pop();
  return lines.map((line) => {
    const list = /^(\s*)([-*+]|\d+[.)])\s+(.*)$/.exec(line);
    if (list) {
      const indent = Math.floor(list[1].replace(/\t/g, "  ").length / 2);
      const bullet = "disc";
      return { kind: "p", runs: [{ text: plain(list[3]) }], bullet, indent };
    }
    return { kind: "p", runs: [{ text: plain(line.replace(/^#{1,6}\s+/, "")) }] };
  });
}

function plain(text: string): string {
  return text
    .replace(/\*\*(.+?)\*\*/g, "$1")
    .replace(/__(.+?)__/g, "$1")
    .replace(/`([^`]+)`/g, "$1");
}
