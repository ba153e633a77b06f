// The Moodle pane against fixture pages on 127.0.0.1 (chatSites.mjs), through
// the real application: the pane keeps a least size, the main page hears of
// its page loads, page messages are acknowledged in order, texts that are not
// ours (an object, a string without "TN1", anything from a frame of another
// origin) change nothing, and the pane's profile keeps its cookie across a
// restart. A sign-in typed on the sign-in service is saved and, after a
// restart, given to that service alone, followed by the authenticator's code;
// a plain-http page of the site goes to the browser, never into the pane.
// Needs the end-to-end build: scripts/test configures it with the
// fixture site file tests/fixtures/moodle/site.json, the proxy and the test
// certificate.

import assert from "node:assert/strict";
import { createHmac } from "node:crypto";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { eventually, startChatSites } from "./chatSites.mjs";
import { invokeFromPage, recordEvents, seenEvents, startApp, waitForAppFrame } from "./harness.mjs";

const MOODLE = "moodle.uni.test";
const CHANNEL = `https://${MOODLE}/fixture/channel`;

const moodleEvents = (driver) => seenEvents(driver, "moodle-msg");

const show = (driver, url) => invokeFromPage(driver, "moodle_show", { url, bounds: { x: 600, y: 80, w: 50, h: 40 } });

test("the Moodle pane keeps its size, acknowledges page messages in order and keeps its cookie", async () => {
  const sites = await startChatSites();
  let app = await startApp();
  try {
    const { driver, dirs } = app;
    await waitForAppFrame(driver);
    await recordEvents(driver);

    assert.deepEqual(await show(driver, CHANNEL), { ok: true });
    const size = await eventually(() => sites.reports.find((r) => r.event === "size"));
    assert.deepEqual([size.w, size.h], [200, 120]);
    const browser = join(dirs.appData, "Tessarine", "browser", "moodle");
    assert.equal(statSync(browser).mode & 0o777, 0o700);

    // The first load of a host meets the test certificate and starts again.
    await eventually(async () =>
      (await moodleEvents(driver)).find((e) => e.type === "page" && e.phase === "finished" && e.url === CHANNEL),
    );

    const acks = await eventually(() => sites.reports.find((r) => r.event === "acks"));
    assert.deepEqual(acks.acks, [1, 2, 3]);
    const frame = await eventually(() => sites.reports.find((r) => r.event === "frame"));
    assert.deepEqual(frame.reached, []);
    const after = await eventually(() => sites.reports.find((r) => r.event === "after"));
    assert.deepEqual([after.before, after.ack], [3, 3]);

    // A second show places the pane again and makes none.
    assert.deepEqual(await show(driver, CHANNEL), { ok: false });

    await app.stop({ keepFolders: true });
    app = await startApp({ folders: dirs, create: false });
    await waitForAppFrame(app.driver);
    const before = sites.requests.length;
    assert.deepEqual(await show(app.driver, `https://${MOODLE}/my/`), { ok: true });
    const again = await eventually(() =>
      sites.requests.slice(before).find((r) => r.host === MOODLE && r.path === "/my/"),
    );
    assert.match(again.cookie, /tn_fixture=kept/);
  } finally {
    await app.stop();
    await sites.stop();
  }
});

const IDP = "https://login.uni.test/idp/profile/SAML2/Redirect/SSO?execution=e1s1";
const KEY = "JBSWY3DPEHPK3PXP";

// The 6-digit code of a 30-second step, as an authenticator app makes it.
function totpCode(base32, step) {
  let bits = "";
  for (const c of base32) bits += "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567".indexOf(c).toString(2).padStart(5, "0");
  const key = Buffer.from(bits.match(/.{8}/g).map((b) => parseInt(b, 2)));
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(step));
  const mac = createHmac("sha1", key).update(counter).digest();
  const at = mac[19] & 0xf;
  return String((mac.readUInt32BE(at) & 0x7fffffff) % 1000000).padStart(6, "0");
}

const idpPosts = (sites) => sites.reports.filter((r) => r.event === "idp-post");

test("a sign-in typed on the sign-in service is saved and given back to it alone, then the code", async () => {
  const sites = await startChatSites();
  // The key that protects saved sign-ins lives under the data folder.
  const xdg = mkdtempSync(join(tmpdir(), "tn-e2e-xdg-"));
  const previousXdg = process.env.XDG_DATA_HOME;
  process.env.XDG_DATA_HOME = xdg;
  // A stand-in for xdg-open, first on PATH: it notes what the browser was given.
  const opener = { bin: join(xdg, "bin"), log: join(xdg, "opened.txt") };
  mkdirSync(opener.bin);
  writeFileSync(join(opener.bin, "xdg-open"), `#!/bin/sh\necho "$@" >> "${opener.log}"\n`, { mode: 0o755 });
  const previousPath = process.env.PATH;
  process.env.PATH = `${opener.bin}:${previousPath}`;
  let app = await startApp();
  try {
    const { driver, dirs } = app;
    await waitForAppFrame(driver);
    await recordEvents(driver);
    assert.deepEqual(await show(driver, IDP), { ok: true });
    await eventually(async () =>
      (await moodleEvents(driver)).find((e) => e.type === "page" && e.phase === "finished" && e.url === IDP),
    );
    const typed = await invokeFromPage(driver, "moodle_eval", {
      script: `const f = document.forms[0]; f.j_username.value = "student1"; f.j_password.value = "pa55 word"; f.requestSubmit();`,
    });
    assert.deepEqual(typed, { ok: null });
    await eventually(async () => (await moodleEvents(driver)).find((e) => e.type === "login-save-offer"));
    assert.deepEqual(
      idpPosts(sites).map((r) => [r.secure, r.form.j_username, r.form.j_password]),
      [[true, "student1", "pa55 word"]],
    );
    assert.deepEqual(await invokeFromPage(driver, "moodle_save_login", {}), { ok: null });
    assert.deepEqual(await invokeFromPage(driver, "moodle_login_saved", {}), { ok: true });
    assert.deepEqual(await invokeFromPage(driver, "moodle_save_totp", { secret: KEY }), { ok: null });

    // A Moodle page with a fill function of its own, reporting a rejected
    // sign-in, and the sign-in page over http: neither gets the password.
    assert.deepEqual(await invokeFromPage(driver, "moodle_nav", { url: `https://${MOODLE}/fixture/trap` }), {
      ok: null,
    });
    await eventually(() => sites.reports.find((r) => r.event === "trap-posted"));
    // A plain-http page of the site never opens in the pane: it goes to the browser.
    const plainIdp = IDP.replace("https:", "http:");
    assert.deepEqual(await invokeFromPage(driver, "moodle_nav", { url: plainIdp }), { ok: null });
    await eventually(() => existsSync(opener.log) && readFileSync(opener.log, "utf8").includes(plainIdp));
    assert.equal(sites.requests.filter((r) => !r.secure).length, 0);
    assert.equal(sites.reports.filter((r) => r.event === "trap").length, 0);
    assert.equal(idpPosts(sites).length, 1);

    // After a restart the hidden pane signs in by itself, then sends the code.
    sites.options.codes = true;
    await app.stop({ keepFolders: true });
    app = await startApp({ folders: dirs, create: false });
    await waitForAppFrame(app.driver);
    assert.deepEqual(await invokeFromPage(app.driver, "moodle_warm", {}), { ok: null });
    const posts = await eventually(() => idpPosts(sites).length >= 3 && idpPosts(sites), 40000);
    const [, signIn, code] = posts;
    assert.deepEqual([signIn.secure, signIn.form.j_username, signIn.form.j_password], [true, "student1", "pa55 word"]);
    const walk = sites.requests.filter((r) => r.host === MOODLE).map((r) => r.path.split("?")[0]);
    assert.ok(walk.includes("/login/index.php") && walk.includes("/Shibboleth.sso/Login"), walk.join(" "));
    assert.ok(code.path.endsWith("e1s2"));
    assert.ok("_eventId_proceed" in code.form && !("_eventId_back" in code.form), JSON.stringify(code.form));
    const log = readFileSync(join(dirs.appData, "Tessarine", "moodle-2fa-log.txt"), "utf8");
    const step = /attempt 1: sent the code for step (\d+)/.exec(log);
    assert.ok(step, log);
    assert.equal(code.form.j_tokenNumber, totpCode(KEY, Number(step[1])));
    assert.equal(sites.reports.filter((r) => r.event === "trap").length, 0);
  } finally {
    await app.stop();
    await sites.stop();
    process.env.PATH = previousPath;
    if (previousXdg === undefined) delete process.env.XDG_DATA_HOME;
    else process.env.XDG_DATA_HOME = previousXdg;
    rmSync(xdg, { recursive: true, force: true });
  }
});
