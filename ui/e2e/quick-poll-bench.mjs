// Benchmark: one evaluation of the quick ask's poll script (the login-wall,
// reply and poll libraries, parsed and run as the program sends them) on a
// 50 KB reply full of formulas, in WebKitGTK. Prints the median of 30 runs.
// Run: xvfb-run -a node e2e/quick-poll-bench.mjs

import { pageLibraries } from "./chatFixtures.mjs";
import { servePage, startPageBrowser } from "./harness.mjs";

const site = await servePage('<!doctype html><html><head><meta charset="utf-8"></head><body></body></html>');
const browser = await startPageBrowser();
try {
  await browser.driver.get(site.url);
  const paragraph =
    '<p>The area is <span class="katex"><annotation encoding="application/x-tex">\\pi r^2</annotation>' +
    "<span>πr2</span></span> and <strong>grows</strong> with <em>r</em>; see <code>area(r)</code>.</p>";
  const result = await browser.driver.executeScript(
    `const libs = arguments[0];
     const thread = document.createElement("main");
     document.body.append(thread);
     window.__tnQuick = { before: [] };
     const reply = document.createElement("div");
     reply.setAttribute("data-message-author-role", "assistant");
     let html = "";
     while (html.length < 50000) html += arguments[1];
     reply.innerHTML = html;
     thread.append(reply);
     const script = "(() => { " + libs + " return tnQuickPoll(); })()";
     const times = [];
     let answer;
     for (let i = 0; i < 30; i++) {
       const t0 = performance.now();
       answer = (0, eval)(script);
       times.push(performance.now() - t0);
     }
     times.sort((a, b) => a - b);
     return { median: times[15], bytes: html.length, text: answer.text.length };`,
    pageLibraries(["login-wall", "reply", "quick-poll"]),
    paragraph,
  );
  console.log(
    `quick-ask poll evaluation, ${(result.bytes / 1024).toFixed(1)} KB reply with formulas ` +
      `(${result.text} characters of Markdown): median ${result.median.toFixed(2)} ms over 30 runs`,
  );
} finally {
  await browser.stop();
  await site.stop();
}
