// The timings `npm run bench:answer` prints: a 5 KB answer with 20 formulas
// rendered the first time (every formula typeset) and again from the cache,
// and one redraw of the same answer while it streams (formulas within the
// 400 ms limit shown as code, the ones typeset before taken from the cache).

import { renderAnswer, resetRendererForTest } from "../answerRenderer";

const FORMULAS = [
  "\\int_0^1 x^2\\,dx = \\frac{1}{3}",
  "F = m a",
  "\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}",
  "e^{i\\pi} + 1 = 0",
  "\\nabla \\cdot \\mathbf{E} = \\frac{\\rho}{\\varepsilon_0}",
];

export function answer(): string {
  const parts: string[] = ["# Worked answer", ""];
  for (let i = 0; i < 20; i++) {
    const tex = FORMULAS[i % FORMULAS.length] + (i >= FORMULAS.length ? `+ ${i}` : "");
    if (i % 4 === 0)
      parts.push(
        `Step ${i + 1} uses the relation below, which holds for every case we need here.`,
        "",
        `$$${tex}$$`,
        "",
      );
    else
      parts.push(
        `- Step ${i + 1}: with $${tex}$ the **term** keeps its *original* notation and the unit check passes.`,
      );
  }
  let text = parts.join("\n");
  while (text.length < 5000)
    text += "\n\nA closing paragraph that restates the result in plain words, with no new formula.";
  return text;
}

function time(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

export function runBench(): string[] {
  const text = answer();
  resetRendererForTest();
  const first = time(() => renderAnswer(text));
  const cached = time(() => renderAnswer(text));
  let now = 0;
  resetRendererForTest(() => now);
  renderAnswer(text.slice(0, text.length / 2), true);
  now += 100;
  const streaming = time(() => renderAnswer(text, true));
  return [
    `answer: ${text.length} characters, 20 formulas`,
    `first render: ${first.toFixed(1)} ms`,
    `cached render: ${cached.toFixed(3)} ms`,
    `one streaming redraw: ${streaming.toFixed(1)} ms`,
  ];
}
