// Starts the real executable under WebKitWebDriver with fresh user folders and
// hands the test a selenium driver. Later suites reuse these helpers.

import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { Builder, By, until } from "selenium-webdriver";

const repo = resolve(import.meta.dirname, "../..");
export const binary = process.env.TESSARINE_BINARY ?? join(repo, "build", "tessarine");
export const artifacts = process.env.TESSARINE_E2E_ARTIFACTS ?? join(repo, "build", "e2e-artifacts");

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

/// Starts Tessarine with fresh APPDATA, LOCALAPPDATA and USERPROFILE folders
/// (or the given ones, to test a restart) and waits for its page.
export async function startApp({ folders } = {}) {
  const root = folders?.root ?? mkdtempSync(join(tmpdir(), "tn-e2e-"));
  const dirs = folders ?? {
    root,
    appData: join(root, "appdata"),
    localAppData: join(root, "localappdata"),
    userProfile: join(root, "profile"),
  };
  for (const dir of [dirs.appData, dirs.localAppData, dirs.userProfile]) mkdirSync(dir, { recursive: true });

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
  await waitForDriver(url, driverProcess, Date.now() + 20000);

  const driver = await new Builder()
    .usingServer(url)
    .withCapabilities({
      browserName: "Tessarine",
      "webkitgtk:browserOptions": { binary, args: ["--automation"] },
    })
    .build();

  async function stop({ keepFolders = false } = {}) {
    try {
      await driver.quit();
    } catch {
      // the application may already have ended
    }
    driverProcess.kill("SIGTERM");
    if (!keepFolders) rmSync(dirs.root, { recursive: true, force: true });
  }

  return { driver, dirs, stop, driverLog: () => driverLog };
}

/// Waits until the front end has heard back from the backend.
export async function waitForFrame(driver, timeout = 20000) {
  return driver.wait(until.elementLocated(By.css("[data-ready='true']")), timeout);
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
