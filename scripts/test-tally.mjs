// Reads one test runner's machine-readable report and prints "passed failed
// skipped" for scripts/test. A runner that exited non-zero, a report that is
// missing or empty, a file that failed to load, a cancelled or timed-out test:
// each is counted as a failure, so that no way of going wrong reads as green.
//
//   node scripts/test-tally.mjs ctest  <junit.xml>  <exit status>
//   node scripts/test-tally.mjs vitest <report.json> <exit status>
//   node scripts/test-tally.mjs tap    <report.tap> <exit status>
//   node scripts/test-tally.mjs script <log>        <exit status>
import { existsSync, readFileSync } from "node:fs";

const [kind, file, statusText] = process.argv.slice(2);
const status = Number(statusText);
const problems = [];
let passed = 0;
let failed = 0;
let skipped = 0;

function report() {
  return existsSync(file) ? readFileSync(file, "utf8") : "";
}

function attribute(tag, name) {
  const m = tag.match(new RegExp(`\\s${name}="([^"]*)"`));
  return m ? m[1] : "";
}

// CTest's JUnit file: one <testcase> a test, with status "run", "fail",
// "notrun" or "disabled". A test CTest could not start is "notrun" too, but
// without the skip marker GoogleTest prints; that one is a failure.
function tallyCtest(text) {
  const cases = text.match(/<testcase\b[^>]*>[\s\S]*?<\/testcase>|<testcase\b[^>]*\/>/g) ?? [];
  for (const c of cases) {
    const head = c.match(/<testcase\b[^>]*>/)[0];
    const name = attribute(head, "name");
    const state = attribute(head, "status");
    if (state === "run") passed++;
    else if (state === "disabled") skipped++;
    else if (state === "notrun" && /\[\s+SKIPPED\s+\]/.test(c)) skipped++;
    else {
      failed++;
      problems.push(`ctest: ${name} ${state === "fail" ? "failed" : "did not run"}`);
    }
  }
}

// Vitest's JSON report. A file that fails to load has no assertions at all,
// only a failed status and a message.
function tallyVitest(text) {
  let data;
  try {
    data = JSON.parse(text);
  } catch {
    problems.push("vitest: the JSON report is missing or unreadable");
    failed++;
    return;
  }
  for (const file of data.testResults ?? []) {
    const results = file.assertionResults ?? [];
    for (const a of results) {
      if (a.status === "passed") passed++;
      else if (a.status === "failed") {
        failed++;
        problems.push(`vitest: ${a.fullName ?? a.title} failed`);
      } else skipped++;
    }
    const anyFailed = results.some((a) => a.status === "failed");
    if (file.status === "failed" && !anyFailed) {
      failed++;
      const first = String(file.message ?? "").split("\n")[0];
      problems.push(`vitest: ${file.name} failed to run${first ? `: ${first}` : ""}`);
    }
  }
}

// node --test's TAP summary. Cancelled tests (a file killed by a time-out,
// a test whose parent ended) count as failed.
function tallyTap(text) {
  const summary = (key) => {
    const all = [...text.matchAll(new RegExp(`^# ${key} (\\d+)$`, "gm"))];
    return all.length ? Number(all[all.length - 1][1]) : null;
  };
  const pass = summary("pass");
  if (pass === null) {
    problems.push("end to end: the runner printed no summary (killed or crashed)");
    failed++;
    return;
  }
  passed += pass;
  const fail = summary("fail") ?? 0;
  const cancelled = summary("cancelled") ?? 0;
  failed += fail + cancelled;
  skipped += (summary("skipped") ?? 0) + (summary("todo") ?? 0);
  for (const m of text.matchAll(/^\s*not ok \d+ - (.*)$/gm)) problems.push(`end to end: ${m[1]} failed`);
  if (cancelled) problems.push(`end to end: ${cancelled} test(s) cancelled or timed out`);
}

const text = report();
if (kind === "ctest") tallyCtest(text);
else if (kind === "vitest") tallyVitest(text);
else if (kind === "tap") tallyTap(text);
else if (kind === "script") {
  if (status === 0) passed++;
  else {
    failed++;
    problems.push(`${file}: exited ${status}`);
  }
} else {
  console.error(`test-tally: unknown kind ${kind}`);
  process.exit(2);
}

if (kind !== "script") {
  if (passed + failed + skipped === 0) {
    failed++;
    problems.push(`${kind}: the suite reported no tests at all`);
  } else if (status !== 0 && failed === 0) {
    failed++;
    problems.push(`${kind}: the runner exited ${status} without naming a failed test (an unhandled error, a crash or a time-out)`);
  }
}
for (const p of problems) console.error(`test: ${p}`);
console.log(`${passed} ${failed} ${skipped}`);
