// Starts the real executable under WebKitWebDriver with fresh user folders and
// hands the test a selenium driver. Later suites reuse these helpers.

import { execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { createServer as createHttpServer } from "node:http";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { Builder, By, until } from "selenium-webdriver";

const repo = resolve(import.meta.dirname, "../..");
export const binary = process.env.TESSARINE_BINARY ?? join(repo, "build", "tessarine");
export const artifacts = process.env.TESSARINE_E2E_ARTIFACTS ?? join(repo, "build", "e2e-artifacts");

/// How much longer every wait may take on this machine: TN_TEST_SLOWDOWN,
/// which scripts/test sets from the cores and the load (1 by default).
export const slowdown = Math.max(1, Number(process.env.TN_TEST_SLOWDOWN) || 1);

/// A time limit in milliseconds, grown by the machine's slowdown.
export function scaled(ms) {
  return ms * slowdown;
}

// Every driver.wait of a test gets the machine's slowdown, and so do the
// driver's own limits for scripts and page loads (30 s and 300 s by default).
async function withScaledWaits(driver) {
  const wait = driver.wait.bind(driver);
  driver.wait = (condition, timeout, ...rest) => wait(condition, timeout ? scaled(timeout) : timeout, ...rest);
  // The driver answers a lookup with "stale element" when the page replaces
  // a match while the lookup runs; such a lookup is made again.
  const findElements = driver.findElements.bind(driver);
  driver.findElements = async (locator) => {
    for (let attempt = 1; ; attempt++) {
      try {
        return await findElements(locator);
      } catch (e) {
        if (e.name !== "StaleElementReferenceError" || attempt >= 5) throw e;
      }
    }
  };
  await driver.manage().setTimeouts({ script: scaled(30000), pageLoad: scaled(300000) });
  return driver;
}

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
    server.on("error", reject);
  });
}

async function waitForDriver(url, process, deadline) {
  while (Date.now() < deadline) {
    if (process.exitCode !== null) throw new Error(`WebKitWebDriver ended with ${process.exitCode}`);
    try {
      const response = await fetch(`${url}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("WebKitWebDriver did not start");
}

/// The processes (but this one) whose environment holds APPDATA=<appData>:
/// the instance a test started with its folders, and what it started.
export function processesUsing(appData) {
  const marker = `APPDATA=${appData}`;
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name) && Number(name) !== process.pid)
    .filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(marker);
      } catch {
        return false;
      }
    })
    .map(Number);
}

/// The processes of the program itself (not its engine's helpers) that run
/// with these folders.
export function programsUsing(appData) {
  const name = basename(binary).slice(0, 15);
  return processesUsing(appData).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, "utf8").trim() === name;
    } catch {
      return false;
    }
  });
}

function signal(pids, name) {
  for (const pid of pids) {
    try {
      process.kill(pid, name);
    } catch {
      // already gone
    }
  }
}

/// Checks every 50 ms until `check()` gives a truthy value or `ms` (grown by
/// the machine's slowdown) have passed; resolves with its last value.
export async function waitUntil(check, ms) {
  const deadline = Date.now() + scaled(ms);
  for (;;) {
    const value = check();
    if (value || Date.now() >= deadline) return value;
    await new Promise((r) => setTimeout(r, 50));
  }
}

/// Ends the processes whose environment holds APPDATA=<appData>: the program
/// first, as a close or a logout does, so that its engine's processes write
/// what they hold (the page's local storage) as they end with it; then what
/// is left, waiting for each to go (at most 5 s, then SIGKILL).
export async function endProcessesUsing(appData) {
  signal(programsUsing(appData), "SIGTERM");
  await waitUntil(() => programsUsing(appData).length === 0, 5000);
  signal(processesUsing(appData), "SIGTERM");
  await waitUntil(() => processesUsing(appData).length === 0, 5000);
  signal(processesUsing(appData), "SIGKILL");
  live.delete(appData);
}

// The folders of every instance this file started and has not ended. A test
// that fails before its own cleanup, or a file the runner stops at its time
// limit, must not leave a window behind for the next file to find.
const live = new Set();
function endLeftovers() {
  for (const appData of live) signal(processesUsing(appData), "SIGKILL");
  live.clear();
}
process.on("exit", endLeftovers);
for (const name of ["SIGTERM", "SIGINT"])
  process.on(name, () => {
    endLeftovers();
    process.exit(128 + (name === "SIGTERM" ? 15 : 2));
  });

const instances = new WeakMap();

/// The folders of the instance a driver of `startApp` drives.
export function foldersOf(driver) {
  const dirs = instances.get(driver);
  if (!dirs) throw new Error("the driver is not one of startApp's");
  return dirs;
}

/// Remembers an instance started with these folders, to be ended with this
/// file if its test does not end it.
function trackInstance(appData) {
  live.add(appData);
}

/// Starts Tessarine with fresh APPDATA, LOCALAPPDATA and USERPROFILE folders
/// (or the given ones, to test a restart) and waits for its page. With
/// `create` false the given folders are left as they are (a test of folders
/// that cannot be made).
export async function startApp({ folders, create = true } = {}) {
  const root = folders?.root ?? mkdtempSync(join(tmpdir(), "tn-e2e-"));
  const dirs = folders ?? {
    root,
    appData: join(root, "appdata"),
    localAppData: join(root, "localappdata"),
    userProfile: join(root, "profile"),
  };
  if (create)
    for (const dir of [dirs.appData, dirs.localAppData, dirs.userProfile]) mkdirSync(dir, { recursive: true });
  trackInstance(dirs.appData);

  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: {
      ...process.env,
      APPDATA: dirs.appData,
      LOCALAPPDATA: dirs.localAppData,
      USERPROFILE: dirs.userProfile,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let driverLog = "";
  driverProcess.stdout.on("data", (d) => (driverLog += d));
  driverProcess.stderr.on("data", (d) => (driverLog += d));
  await waitForDriver(url, driverProcess, Date.now() + scaled(20000));

  const driver = await withScaledWaits(
    await new Builder()
      .usingServer(url)
      .withCapabilities({
        browserName: "Tessarine",
        "webkitgtk:browserOptions": { binary, args: ["--automation"] },
      })
      .build(),
  );

  async function stop({ keepFolders = false } = {}) {
    try {
      await driver.quit();
    } catch {
      // the application may already have ended
    }
    // The program ends by itself once its driver lets go. Only then is the
    // rest told to stop: a signal to the engine's own processes would cut
    // short what they still write, such as the page's local storage.
    await waitUntil(() => programsUsing(dirs.appData).length === 0, 10000);
    driverProcess.kill("SIGTERM");
    // The application is the driver's child and outlives it; end whatever
    // still runs with this test's folders, and let go of the driver's pipes.
    await endProcessesUsing(dirs.appData);
    driverProcess.stdout.destroy();
    driverProcess.stderr.destroy();
    if (!keepFolders) rmSync(dirs.root, { recursive: true, force: true });
  }

  instances.set(driver, dirs);
  return { driver, dirs, stop, driverLog: () => driverLog };
}

/// Waits until the front end has heard back from the backend: the frame, or
/// the loading placeholder with the reason the settings could not be read.
export async function waitForFrame(driver, timeout = 20000) {
  return driver.wait(until.elementLocated(By.css("[data-ready='true']")), timeout);
}

/// Waits for the application frame itself (the settings were read).
export async function waitForAppFrame(driver, timeout = 20000) {
  return driver.wait(until.elementLocated(By.css(".app-frame[data-ready='true']")), timeout);
}

/// The environment a process of the test's instance runs with.
export function appEnv(dirs) {
  trackInstance(dirs.appData);
  return { ...process.env, APPDATA: dirs.appData, LOCALAPPDATA: dirs.localAppData, USERPROFILE: dirs.userProfile };
}

/// Fails the test when a command it needs answers that its backend is not
/// built: a missing command is a product failure, never a reason to skip.
export async function requireCommand(driver, cmd, args = {}) {
  const answer = await invokeFromPage(driver, cmd, args);
  if (typeof answer.err === "string" && answer.err.includes("is not available in this version of Tessarine yet"))
    throw new Error(`${cmd}: ${answer.err}`);
}

/// From now on keeps every backend event the page hears; `seenEvents` reads
/// the payloads of one event name.
export async function recordEvents(driver) {
  await driver.executeScript(`
    const hub = window.__TESSARINE__;
    const emit = hub.emit.bind(hub);
    window.__seenEvents = [];
    hub.emit = (name, payload) => { window.__seenEvents.push([name, payload]); emit(name, payload); };`);
}

export async function seenEvents(driver, name) {
  return driver.executeScript(
    "return window.__seenEvents.filter((e) => e[0] === arguments[0]).map((e) => typeof e[1] === 'string' ? JSON.parse(e[1]) : e[1])",
    name,
  );
}

/// Calls a backend command through the page's own bridge; resolves with
/// {ok: value} or {err: text}.
export async function invokeFromPage(driver, cmd, args = {}) {
  const reply = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.webkit.messageHandlers.tessarine.postMessage({ cmd: arguments[0], args: arguments[1] })
       .then((r) => done(r), (e) => done(JSON.stringify({ err: String(e) })));`,
    cmd,
    args,
  );
  return JSON.parse(reply);
}

export async function screenshot(driver, name) {
  mkdirSync(artifacts, { recursive: true });
  const path = join(artifacts, `${name}.png`);
  writeFileSync(path, Buffer.from(await driver.takeScreenshot(), "base64"));
  return path;
}

export function readJson(path) {
  return JSON.parse(readFileSync(path, "utf8"));
}

export { By, until, existsSync };

/// Clicks the first element matching `css` whose text is `text`, once one shows.
export async function clickText(driver, css, text, timeout = 15000) {
  const found = await driver.wait(async () => {
    try {
      for (const el of await driver.findElements(By.css(css))) if ((await el.getText()).trim() === text) return el;
    } catch (e) {
      if (e.name !== "StaleElementReferenceError") throw e;
    }
    return null;
  }, timeout);
  await found.click();
}

/// Clicks the first element that `css` finds; when the page redraws it
/// between the lookup and the click, it is looked up again.
export async function clickFresh(driver, css, timeout = 15000) {
  await driver.wait(async () => {
    try {
      const [el] = await driver.findElements(By.css(css));
      if (!el) return false;
      await el.click();
      return true;
    } catch (e) {
      if (e.name === "StaleElementReferenceError") return false;
      throw e;
    }
  }, timeout);
}

/// Runs one command through tn-invoke, beside the binary, with the test's
/// folders; answers {ok: value} or {err: text}.
export function tnInvoke(dirs, cmd, args = {}) {
  const tool = join(dirname(binary), "tn-invoke");
  const run = spawnSync(
    tool,
    ["--appdata", dirs.appData, "--localappdata", dirs.localAppData, "--userprofile", dirs.userProfile],
    { input: `${cmd} ${JSON.stringify(args)}\n`, encoding: "utf8", timeout: scaled(20000) },
  );
  const line = run.stdout.trim().split("\n").pop() ?? "";
  const space = line.indexOf(" ");
  const kind = line.slice(0, space);
  const value = JSON.parse(line.slice(space + 1));
  return kind === "ok" ? { ok: value } : { err: value };
}

/// Writes settings.json for a start: the welcome seen, no tray, no update
/// check on close, auto-save on unless `fields` say otherwise.
export function writeSettings(dirs, fields = {}) {
  const folder = join(dirs.appData, "Tessarine");
  mkdirSync(folder, { recursive: true });
  writeFileSync(
    join(folder, "settings.json"),
    JSON.stringify({
      version: 1,
      theme: "mix",
      autosave: true,
      tray: false,
      update_on_exit: false,
      welcome_dismissed: true,
      export_defaults: { page_numbers: true, title_headers: true, export_date: false, geometry_block: false },
      ...fields,
    }),
  );
}

/// Makes fresh APPDATA, LOCALAPPDATA and USERPROFILE folders without starting anything.
export function freshFolders() {
  const root = mkdtempSync(join(tmpdir(), "tn-e2e-"));
  const dirs = {
    root,
    appData: join(root, "appdata"),
    localAppData: join(root, "localappdata"),
    userProfile: join(root, "profile"),
  };
  for (const dir of [dirs.appData, dirs.localAppData, dirs.userProfile]) mkdirSync(dir, { recursive: true });
  return dirs;
}

/// The engine's own small browser (it ships with WebKitGTK), driven like the
/// application: for page scripts that must run on plain pages served from
/// 127.0.0.1. `stop()` ends it.
export async function startPageBrowser() {
  const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    stdio: ["ignore", "ignore", "ignore"],
  });
  await waitForDriver(url, driverProcess, Date.now() + scaled(20000));
  const driver = await withScaledWaits(
    await new Builder()
      .usingServer(url)
      .withCapabilities({
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary: miniBrowser, args: ["--automation"] },
      })
      .build(),
  );
  async function stop() {
    try {
      await driver.quit();
    } catch {
      // already gone
    }
    driverProcess.kill("SIGTERM");
  }
  return { driver, stop };
}

/// Serves one page at "/" on 127.0.0.1; `stop()` closes the server.
export async function servePage(html) {
  const server = createHttpServer((request, response) => {
    if (request.url !== "/") return response.writeHead(404).end();
    response.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(html);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { url: `http://127.0.0.1:${server.address().port}/`, stop: () => new Promise((done) => server.close(done)) };
}

export const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
