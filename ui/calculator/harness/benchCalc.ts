// The timings `npm run bench:calc` prints: the heaviest exact Σ, a million-term
// float Σ, an integral of over a thousand panels and a SOLVE that needs the
// bracket scan. Each runs on the page's thread in the app, under its deadline.

import { evaluate_expression, solve_equation, type Env } from "../evaluate";
import { VARIABLES } from "../expr";
import { ZERO } from "../functions";
import { INTEGRAL_DEADLINE_MS, SOLVE_DEADLINE_MS, SUM_DEADLINE_MS } from "../numeric";
import { slotFromKeys } from "../testing/keys";

function env(): Env {
  return {
    angle: "RAD",
    vars: Object.fromEntries(VARIABLES.map((v) => [v, ZERO])) as Env["vars"],
    ans: ZERO,
    display: { fmt: "norm1", digits: 0 },
  };
}

/** Wall-clock time, and the CPU time of this process, which a busy machine does not inflate. */
function time(label: string, deadline: number, work: () => string): string {
  const cpu = process.cpuUsage();
  const start = performance.now();
  const detail = work();
  const ms = performance.now() - start;
  const used = process.cpuUsage(cpu);
  const cpuMs = (used.user + used.system) / 1000;
  return `${label}: ${ms.toFixed(1)} ms (CPU ${cpuMs.toFixed(1)} ms; deadline ${deadline} ms; ${detail})`;
}

function value(keys: string): string {
  const r = evaluate_expression(slotFromKeys(keys), env());
  if (r.kind !== "value") throw new Error("expected one value");
  const digits = r.value.ex?.[0] ? r.value.ex[0].d.toString().length : 0;
  return `${r.value.v}${digits ? `, exact, denominator of ${digits} digits` : ""}`;
}

export function runBench(): string[] {
  return [
    time("Σ(1/X², 1, 2000), exact", SUM_DEADLINE_MS, () => value("{shift}{x}1/x{sq}{right}{right}1{right}2000")),
    time("Σ(1/X², 1, 10^6), floats", SUM_DEADLINE_MS, () => value("{shift}{x}1/x{sq}{right}{right}1{right}1000000")),
    time("∫(sin(X²), 0, 40), 1,807 panels", INTEGRAL_DEADLINE_MS, () => value("{integ}sx{sq}){right}0{right}40")),
    time("SOLVE X² + 1 = 0 from 1, full bracket scan", SOLVE_DEADLINE_MS, () => {
      try {
        solve_equation(slotFromKeys("x{sq}+1{alpha}{calc}0"), env(), 1, "X");
        return "solved";
      } catch (error) {
        return (error as Error).message;
      }
    }),
  ];
}
