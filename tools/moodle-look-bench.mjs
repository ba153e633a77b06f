#!/usr/bin/env node
// Prints how long the Moodle browser's look script takes to apply to a
// course overview of 200 courses (jsdom): the first run, which relabels every
// course link and builds the tabs, and a repeated run that finds nothing to
// change. Run from the repository: node tools/moodle-look-bench.mjs
// (after npm ci in ui/).

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const repo = join(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(join(repo, "ui", "package.json"));
const ts = require("typescript");
const { JSDOM } = require("jsdom");

// The page-script modules, compiled to plain modules in a scratch folder.
const scratch = mkdtempSync(join(tmpdir(), "tn-look-bench-"));
for (const name of ["build", "common", "phrases", "lookStyle", "look"]) {
  const source = readFileSync(join(repo, "ui/moodle/pageScripts", `${name}.ts`), "utf8");
  const { outputText } = ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  });
  writeFileSync(join(scratch, `${name}.mjs`), outputText.replace(/from "\.\/(\w+)"/g, 'from "./$1.mjs"'));
}
const { lookScript } = await import(pathToFileURL(join(scratch, "look.mjs")).href);
rmSync(scratch, { recursive: true, force: true });

const cards = Array.from({ length: 200 }, (_, i) => {
  const name = i % 3 === 0 ? `Übung Mechanik ${i} (WS 23/24)` : `Technische Mechanik ${i} Vorlesung SoSe 2024`;
  return `<div class="course-card"><a href="/course/view.php?id=${i + 1}"><span>${name}</span><input type="checkbox"></a></div>`;
}).join("");
const html = `<!doctype html><html><head></head><body><nav class="navbar"><a>Meine Kurse</a><a>Kalender</a></nav>
<div id="region-main">${cards}</div></body></html>`;
const dom = new JSDOM(html, { url: "https://moodle.example/my/courses.php", runScripts: "outside-only", pretendToBeVisual: true });
const script = lookScript({ on: true, tab: "lectures", names: {}, colours: {}, federationDomain: "fed.example" });

const time = () => {
  const start = process.hrtime.bigint();
  dom.window.eval(script);
  return Number(process.hrtime.bigint() - start) / 1e6;
};
const first = time();
const again = [1, 2, 3, 4, 5].map(time).sort((a, b) => a - b)[2];
const hidden = dom.window.document.querySelectorAll("[data-tn-hide='1']").length;
console.log(`look script, 200-course overview: first run ${first.toFixed(1)} ms, repeated run ${again.toFixed(1)} ms (median of 5); ${hidden} cards on the other tab; script ${script.length} characters`);
dom.window.close();
