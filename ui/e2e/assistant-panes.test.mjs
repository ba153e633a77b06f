// The chat panes against fixture sites on 127.0.0.1 (chatSites.mjs), through
// the real application: a pane opens with its own profile and user agent and
// reports its page loads; notes are attached through the page's file input or
// dropped on the message box, the question typed and sent; the outside page
// sees nothing of the program; the profile keeps its cookies across a restart.
// Needs the end-to-end build: scripts/test configures it with the fixture
// hosts below, the proxy on 127.0.0.1:47398 and the test certificate.

import assert from "node:assert/strict";
import { mkdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, startChatSites } from "./chatSites.mjs";
import { invokeFromPage, startApp, waitForAppFrame } from "./harness.mjs";

const CLAUDE = "claude.test";

async function recordEvents(driver) {
  await driver.executeScript(`
    const hub = window.__TESSARINE__;
    const emit = hub.emit.bind(hub);
    window.__seenEvents = [];
    hub.emit = (name, payload) => { window.__seenEvents.push([name, payload]); emit(name, payload); };`);
}

async function assistantEvents(driver) {
  return driver.executeScript(
    "return window.__seenEvents.filter((e) => e[0] === 'assistant').map((e) => JSON.parse(e[1]))",
  );
}

async function openPath(sites, driver, path) {
  const before = sites.reports.filter((r) => r.event === "load").length;
  const opened = await invokeFromPage(driver, "assistant_open", { host: "claude", url: `https://${CLAUDE}${path}` });
  assert.deepEqual(opened, { ok: null });
  if (path !== "/login")
    await eventually(() =>
      sites.reports
        .filter((r) => r.event === "load")
        .slice(before)
        .find((r) => r.path === path),
    );
  else await eventually(() => sites.requests.find((r) => r.path === path));
}

test("chat panes show the sites, take notes and keep their profile", async () => {
  const sites = await startChatSites();
  let app = await startApp();
  try {
    const { driver, dirs } = app;
    await waitForAppFrame(driver);
    await recordEvents(driver);

    const shown = await invokeFromPage(driver, "assistant_show", { host: "claude", x: 600, y: 80, w: 500, h: 700 });
    assert.deepEqual(shown, { ok: true });
    const first = await eventually(() => sites.requests.find((r) => r.host === CLAUDE && r.path === "/new"));
    assert.equal(first.agent.length, 111);
    assert.match(first.agent, /Chrome\/131\.0\.0\.0 Safari\/537\.36$/);
    const events = await eventually(async () => {
      const seen = await assistantEvents(driver);
      return seen.some((e) => e.kind === "loaded") && seen;
    });
    assert.deepEqual(events.slice(0, 2), [
      { host: "claude", kind: "loading", detail: `https://${CLAUDE}/new` },
      { host: "claude", kind: "loaded", detail: `https://${CLAUDE}/new` },
    ]);
    assert.deepEqual(
      await invokeFromPage(driver, "assistant_show", { host: "claude", x: 600, y: 80, w: 500, h: 700 }),
      {
        ok: false,
      },
    );

    // The outside page finds no bridge of ours and cannot read our media.
    const load = await eventually(() => sites.reports.find((r) => r.event === "load"));
    assert.equal(load.bridge, "undefined");
    assert.equal(load.tessarine, "undefined");
    assert.equal(load.media, "blocked");
    const browser = join(dirs.appData, "Tessarine", "browser");
    assert.equal(statSync(browser).mode & 0o777, 0o700);
    assert.equal(statSync(join(browser, "claude")).mode & 0o777, 0o700);

    // A saved note and a question, through the page's file input.
    const source = join(dirs.root, "Week 1.md");
    writeFileSync(source, "# Week 1\n\nNotes of the first week.\n");
    mkdirSync(join(dirs.userProfile, "notes"), { recursive: true });
    const imported = await invokeFromPage(driver, "import_markdown", {
      src: source,
      destDir: join(dirs.userProfile, "notes"),
    });
    const note = imported.ok.path;
    const attach = async () => {
      const answer = await invokeFromPage(driver, "assistant_attach", {
        host: "claude",
        notePaths: [note],
        text: "hi",
        send: true,
      });
      assert.ok(answer.ok, JSON.stringify(answer));
      return answer.ok;
    };
    assert.deepEqual(await attach(), {
      files: ["Week 1 1.pdf", "Week 1 1.md"],
      found_box: true,
      attached: true,
      sent: true,
    });
    const files = await eventually(() => sites.reports.find((r) => r.event === "files"));
    assert.equal(files.via, "input");
    assert.deepEqual(
      files.files.map((f) => f.name),
      ["Week 1 1.pdf", "Week 1 1.md"],
    );
    assert.ok(files.files.every((f) => f.size > 0));
    const sends = await eventually(() => {
      const all = sites.reports.filter((r) => r.event === "send");
      return all.length > 0 && all;
    });
    assert.equal(sends.length, 1);
    assert.equal(sends[0].text, "hi");

    // A page whose only input takes pictures gets the files dropped instead.
    await openPath(sites, driver, "/chat/pictures");
    assert.deepEqual(await attach(), {
      files: ["Week 1 2.pdf", "Week 1 2.md"],
      found_box: true,
      attached: true,
      sent: true,
    });
    const dropped = await eventually(() => sites.reports.find((r) => r.event === "files" && r.via === "drop"));
    assert.deepEqual(
      dropped.files.map((f) => f.name),
      ["Week 1 2.pdf", "Week 1 2.md"],
    );
    await eventually(() => sites.reports.filter((r) => r.event === "send").length === 2);

    // The sign-in check asks the open pane: signed in on a chat page, signed
    // out at an "auth" address even with a message box.
    assert.deepEqual(await invokeFromPage(driver, "chat_status", { host: "claude" }), { ok: "in" });
    await openPath(sites, driver, "/auth");
    assert.deepEqual(await invokeFromPage(driver, "chat_status", { host: "claude" }), { ok: "out" });

    // A sign-in wall: nothing is attached or sent.
    await openPath(sites, driver, "/login");
    assert.deepEqual(await attach(), {
      files: ["Week 1 3.pdf", "Week 1 3.md"],
      found_box: false,
      attached: false,
      sent: false,
    });

    // A send button that never becomes ready: Enter is tried, sent stays false.
    await openPath(sites, driver, "/chat/disabled");
    const stuck = await attach();
    assert.equal(stuck.sent, false);
    assert.equal(stuck.attached, true);
    await eventually(() => sites.reports.find((r) => r.event === "enter"));
    assert.equal(sites.reports.filter((r) => r.event === "send").length, 2);

    // The profile keeps its cookie across a restart.
    await app.stop({ keepFolders: true });
    app = await startApp({ folders: dirs, create: false });
    await waitForAppFrame(app.driver);
    const before = sites.requests.length;
    assert.deepEqual(
      await invokeFromPage(app.driver, "assistant_show", { host: "claude", x: 600, y: 80, w: 500, h: 700 }),
      { ok: true },
    );
    const again = await eventually(() => sites.requests.slice(before).find((r) => r.path === "/new"));
    assert.match(again.cookie, /tn_fixture=kept/);
  } finally {
    await app.stop();
    await sites.stop();
  }
});
