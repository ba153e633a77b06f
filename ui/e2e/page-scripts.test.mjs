// The chat-page libraries in WebKitGTK on fixture pages served from
// 127.0.0.1: the reply reader's Markdown, its limit notice, turn state and
// send button, and the model picker's candidates and menu. Each check puts
// one fixture's markup in the page and evaluates the libraries with a call,
// as the program's step scripts do.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { pageLibraries } from "./chatFixtures.mjs";
import { servePage, startPageBrowser } from "./harness.mjs";

let browser;
let site;

before(async () => {
  site = await servePage('<!doctype html><html><head><meta charset="utf-8"></head><body></body></html>');
  browser = await startPageBrowser();
  await browser.driver.get(site.url);
});

after(async () => {
  await browser?.stop();
  await site?.stop();
});

const box =
  '<textarea id="prompt-textarea" style="position:absolute;left:20px;top:400px;width:400px;height:80px"></textarea>';

async function run(markup, call) {
  return browser.driver.executeScript(
    `document.body.innerHTML = arguments[0]; return (function () { ${pageLibraries()} return ${call}; })();`,
    markup,
  );
}

test("a reply reads as Markdown without its footer", async () => {
  const reply = `<div data-message-author-role="assistant">
    <p>Some <strong>bold</strong> text</p>
    <ol><li>One<ul><li>nested</li></ul></li><li>Two</li></ol>
    <pre><code>x = 1
</code></pre>
    <p>So <span class="katex"><annotation encoding="application/x-tex">a^2</annotation><span>a2</span></span> holds</p>
    <h2>Head</h2><h5>Small</h5>
    <div>Copy</div><div>2 minutes ago</div></div>`;
  assert.equal(
    await run(reply, "owMd(document.querySelector('[data-message-author-role]'))"),
    "Some **bold** text\n\n1. One\n  - nested\n2. Two\n\n```\nx = 1\n```\n\nSo $a^2$ holds\n\n## Head\n\n#### Small",
  );
});

test("a limit banner counts in the form, not inside a reply; turns and buttons", async () => {
  const banner = "You have hit your message limit. Wait!!";
  assert.equal(banner.length + 1, 40);
  const notice = `<form>${box}<div style="width:300px;height:20px">${banner} </div></form>`;
  assert.equal(await run(notice, "tnLimitNotice()"), banner);
  const inReply = `${box}<div data-message-author-role="assistant"><p style="height:20px">${banner}</p></div>`;
  assert.equal(await run(inReply, "tnLimitNotice()"), null);

  assert.equal(
    await run('<article data-turn="assistant" data-talvt-turn-state="streaming">x</article>', "tnTurnBusy()"),
    true,
  );
  assert.equal(await run('<article data-turn="assistant">x</article>', "tnTurnBusy()"), false);
  const buttons = '<button class="send-button stop" aria-label="Send" style="width:40px;height:40px">s</button>';
  assert.equal(await run(buttons, "owSendButton()"), null);
  assert.equal(await run(`${buttons}<button aria-label="Stop generating">x</button>`, "!!owStopButton()"), true);
});

test("the picker is scored and its menu read", async () => {
  const picker = (attrs) =>
    `${box}<button aria-haspopup="menu" ${attrs} style="position:absolute;left:20px;top:350px;width:160px;height:30px">Claude Opus 4.1</button>
     <button aria-haspopup="menu" style="position:absolute;left:200px;top:350px;width:80px;height:30px">Share</button>`;
  const scores = async (attrs) => (await run(picker(attrs), "tnmState()")).candidates.map((c) => [c.label, c.score]);
  assert.deepEqual(await scores(""), [["Claude Opus 4.1", 4]]);
  assert.deepEqual(await scores('data-testid="model-selector"'), [["Claude Opus 4.1", 8]]);

  const menu = `<div role="menu" style="position:absolute;left:20px;top:20px;width:260px">
    <div role="menuitem" style="height:28px">Claude Sonnet 4<svg width="10" height="10"></svg></div>
    <div role="menuitem" style="height:28px">Opus 4.1</div>
    <div role="menuitem" style="height:40px"><div>Claude Max Preview</div><div>Upgrade to Max</div></div>
    <div role="menuitem" style="height:28px">More models</div></div>`;
  const read = await run(menu, "tnmMenu('')");
  assert.equal(read.open, true);
  assert.deepEqual(
    read.groups.flatMap((g) => g.options.map((o) => [o.label, o.selected])),
    [
      ["Claude Sonnet 4", true],
      ["Opus 4.1", false],
    ],
  );
  assert.deepEqual(
    read.subs.map((s) => s.label),
    ["More models"],
  );
});
