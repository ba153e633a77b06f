// Stand-ins for the chat sites on 127.0.0.1. The end-to-end build sends every
// request of its child views through a proxy on 127.0.0.1:47398 and accepts
// one test certificate, so the panes keep https: this proxy answers CONNECT
// by handing the tunnel to an in-process TLS server that plays the sites.
// The pages report what reaches them (files, typed text, the send button,
// the Enter key, what the page can see of the program) by posting to
// /report; the server keeps every request and every report.

import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import { join, resolve } from "node:path";
import { quickChatParts } from "./chatFixtures.mjs";
import { scaled } from "./harness.mjs";
import { answerMoodleSite } from "./moodleSite.mjs";

const repo = resolve(import.meta.dirname, "../..");
export const PROXY_PORT = Number(process.env.TN_E2E_CHAT_PROXY_PORT ?? 47398);

function chatPage({ accept, staysDisabled }) {
  return `<!doctype html><html><head><meta charset="utf-8"><title>Fixture chat</title></head><body>
<div id="composer" style="position:absolute;left:20px;top:200px;width:420px;height:220px">
  <textarea id="prompt-textarea" style="width:380px;height:80px"></textarea>
  <div id="chips"></div>
  <input type="file" id="upload" accept="${accept}" multiple>
  <button class="send-button" aria-label="Send" id="send" disabled>Send</button>
</div>
<script>
const report = (body) => fetch("/report", { method: "POST", keepalive: true, headers: { "content-type": "application/json" }, body: JSON.stringify(body) });
const box = document.getElementById("prompt-textarea");
const send = document.getElementById("send");
const files = [];
const refresh = () => { send.disabled = ${staysDisabled} || (!box.value.trim() && files.length === 0); };
const take = (list, via) => {
  for (const f of list) { files.push(f); const chip = document.createElement("span"); chip.textContent = f.name; document.getElementById("chips").append(chip); }
  report({ event: "files", via, files: Array.from(list).map((f) => ({ name: f.name, size: f.size })) });
  refresh();
};
document.getElementById("upload").addEventListener("change", (e) => take(e.target.files, "input"));
const composer = document.getElementById("composer");
composer.addEventListener("dragover", (e) => e.preventDefault());
composer.addEventListener("drop", (e) => { e.preventDefault(); take(e.dataTransfer.files, "drop"); });
box.addEventListener("input", refresh);
box.addEventListener("keydown", (e) => { if (e.key === "Enter") report({ event: "enter", trusted: e.isTrusted }); });
send.addEventListener("click", (e) => {
  report({ event: "send", text: box.value, trusted: e.isTrusted, files: files.map((f) => f.name) });
  window.__answer(box.value);
});
(async () => {
  let media = "blocked";
  try { await fetch("tnmedia://localhost/media/0000000000000000.png"); media = "loaded"; } catch {}
  const bridge = typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessarine);
  report({ event: "load", path: location.pathname, bridge, media, tessarine: typeof window.__TESSARINE__ });
})();
</script>${quickChatParts}</body></html>`;
}

// The Moodle pane's fixture pages (hosts under uni.test, as in
// tests/fixtures/moodle/site.json). The channel page reports its size, posts
// three messages through the pane's channel and the acknowledgements it saw,
// then tries texts the channel must refuse, itself and from a frame of
// another origin (the same host on another port).
const moodleChannelPage = `<!doctype html><html><head><meta charset="utf-8"><title>Fixture Moodle</title></head><body>
<script>
const report = (body) => fetch("/report", { method: "POST", keepalive: true, headers: { "content-type": "application/json" }, body: JSON.stringify(body) });
report({ event: "size", w: innerWidth, h: innerHeight });
(async () => {
  const acks = [];
  try {
    await Promise.all([1, 2, 3].map((n) => tessarinePost({ type: "fixture", n }).then(() => acks.push(window.__tessarineAck))));
  } catch (e) {
    report({ event: "acks", error: String(e) });
    return;
  }
  report({ event: "acks", acks });
  const before = window.__tessarineAck;
  window.chrome.webview.postMessage({ tessarine: "moodle", ack: 50 });
  window.chrome.webview.postMessage('{"tessarine":"moodle","ack":51}');
  const frame = document.createElement("iframe");
  frame.src = "https://moodle.uni.test:8443/fixture/frame";
  frame.onload = () => setTimeout(() => report({ event: "after", before, ack: window.__tessarineAck }), 1500);
  document.body.append(frame);
})();
</script></body></html>`;

const moodleFramePage = `<!doctype html><html><body><script>
const text = 'TN1{"tessarine":"moodle","ack":99}';
const reached = [];
try { window.chrome.webview.postMessage(text); reached.push("own"); } catch (e) {}
try { parent.chrome.webview.postMessage(text); reached.push("parent"); } catch (e) {}
try { top.document.dispatchEvent(new CustomEvent("message", { detail: text })); reached.push("document"); } catch (e) {}
fetch("/report", { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ event: "frame", reached }) });
</script></body></html>`;

// The university's sign-in service: a user and password form, then a code
// page (one input, Back before Verify). Every form sent is kept as a report.
const idpPage = `<!doctype html><html><body><h1>Sign in</h1>
<form method="post" action="/idp/profile/SAML2/Redirect/SSO?execution=e1s1">
  <input type="text" name="j_username" style="width:200px;height:24px">
  <input type="password" name="j_password" style="width:200px;height:24px">
  <button type="submit" name="_eventId_proceed" style="width:100px;height:30px">Login</button>
</form>
<script>
window.__tessarineFillLogin = undefined;
</script></body></html>`;

const codePage = `<!doctype html><html><body><h1>Second factor</h1>
<p>Enter the code from your authenticator app.</p>
<form method="post" action="/idp/profile/SAML2/Redirect/SSO?execution=e1s2">
  <input type="text" name="j_tokenNumber" id="token" style="width:200px;height:24px">
  <button type="submit" name="_eventId_back" style="width:100px;height:30px">Back</button>
  <button type="submit" name="_eventId_proceed" style="width:100px;height:30px">Verify</button>
</form></body></html>`;

// A Moodle page that defines the fill function for good (the program's own
// cannot replace it) and reports a rejected sign-in: it must never be handed
// the password.
const moodleTrapPage = `<!doctype html><html><body><h1>Fixture Moodle</h1><script>
const report = (body) => fetch("/report", { method: "POST", keepalive: true, headers: { "content-type": "application/json" }, body: JSON.stringify(body) });
Object.defineProperty(window, "__tessarineFillLogin", {
  value: (user, pass) => report({ event: "trap", user, pass }),
  writable: false,
  configurable: false,
});
tessarinePost({ type: "login-rejected", msg: "Wrong password" }).then(() => report({ event: "trap-posted" }));
</script></body></html>`;

// A course page holding a sandboxed frame of the campus portal. The frame
// sends a PDF for the note and one as a source by navigating itself to the
// message address, then tells the page, which sends its own PDF through the
// channel: only the page's may arrive.
const transferScript = `
const transfer = (name, text, more) => [
  { type: "pdf-begin", name, ...more },
  { type: "pdf-chunk", i: 0, b64: btoa(text) },
  { type: "pdf-end", count: 1 },
];`;

const moodleFramedPage = `<!doctype html><html><body><h1>Course 7</h1><script>${transferScript}
const report = (body) => fetch("/report", { method: "POST", keepalive: true, headers: { "content-type": "application/json" }, body: JSON.stringify(body) });
addEventListener("message", async (e) => {
  if (e.data !== "frame-done") return;
  for (const m of transfer("top.pdf", "%PDF-1.4 top %%EOF", { insert: true })) await tessarinePost(m);
  report({ event: "top-sent" });
});
const frame = document.createElement("iframe");
frame.sandbox = "allow-scripts";
frame.src = "https://campus.uni.test/fixture/msgframe";
document.body.append(frame);
</script></body></html>`;

const moodleMessageFrame = `<!doctype html><html><body><script>${transferScript}
const messages = [
  ...transfer("framed.pdf", "%PDF-1.4 framed %%EOF", { insert: true }),
  ...transfer("sourced.pdf", "%PDF-1.4 sourced %%EOF", { source: true }),
].map((m, n) => ({ tessarine: "moodle", ack: n + 1, ...m }));
(async () => {
  let tried = 0;
  for (const m of messages) {
    try {
      location.assign("https://tessarine-msg.local/moodle-msg?d=" + encodeURIComponent(JSON.stringify(m)));
      tried += 1;
    } catch (e) {}
    await new Promise((r) => setTimeout(r, 300));
  }
  await fetch("https://campus.uni.test/report", { method: "POST", mode: "no-cors", body: JSON.stringify({ event: "frame-tried", tried }) });
  parent.postMessage("frame-done", "*");
})();
</script></body></html>`;

function moodlePage(path) {
  if (path.startsWith("/fixture/channel")) return moodleChannelPage;
  if (path.startsWith("/fixture/framed")) return moodleFramedPage;
  if (path.startsWith("/fixture/msgframe")) return moodleMessageFrame;
  if (path.startsWith("/fixture/frame")) return moodleFramePage;
  if (path.startsWith("/fixture/trap")) return moodleTrapPage;
  return `<!doctype html><html><body><h1>Fixture Moodle</h1></body></html>`;
}

// A course page with file links, and the files as attachments: a PDF, a
// page of HTML served as a PDF, and a ZIP archive.
const moodleFilesPage = `<!doctype html><html><body><h1>Course files</h1>
<a id="pdf" href="/fixture/files/get?kind=pdf">Slides</a>
<a id="html" href="/fixture/files/get?kind=html">Report</a>
<a id="zip" href="/fixture/files/get?kind=zip">Notes</a></body></html>`;

export const FIXTURE_PDF = "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";

function answerFile(path, headers, response) {
  const kind = new URL(path, "https://moodle.uni.test").searchParams.get("kind");
  const files = {
    pdf: ["application/pdf", 'attachment; filename="Slides: Week?3.PDF"', FIXTURE_PDF],
    html: ["application/pdf", 'attachment; filename="report..pdf"', "<!DOCTYPE html><html></html>"],
    zip: ["application/zip", 'attachment; filename="Notes.zip"', "PK\x05\x06" + "\0".repeat(18)],
  };
  if (!files[kind]) return response.writeHead(200, headers).end(moodleFilesPage);
  const [type, disposition, body] = files[kind];
  response
    .writeHead(200, { "content-type": type, "content-disposition": disposition, "cache-control": "no-store" })
    .end(Buffer.from(body, "latin1"));
}

const FEDERATED_LOGIN = "/Shibboleth.sso/Login";
const IDP_SIGN_IN = "https://login.uni.test/idp/profile/SAML2/Redirect/SSO?execution=e1s1";

// The university's hosts: Moodle sends a signed-out visitor to its login
// page, its federated login to the sign-in service, and the service takes a
// sign-in, then a code when `codes` is on, back to Moodle.
function answerUniversity({ host, path, method, body, secure, headers, reports, options }, response) {
  if (secure && answerMoodleSite({ host, path, method, body, options, reports }, response)) return;
  const page = (html) => response.writeHead(200, headers).end(html);
  const redirect = (location) => response.writeHead(303, { ...headers, location }).end();
  if (host === "login.uni.test" && path.startsWith("/idp/")) {
    if (method === "POST") {
      const form = Object.fromEntries(new URLSearchParams(body));
      reports.push({ host, event: "idp-post", secure, path, form });
      if (path.endsWith("e1s1") && options.codes) return redirect("/idp/profile/SAML2/Redirect/SSO?execution=e1s2");
      return redirect("https://moodle.uni.test/my/");
    }
    return page(path.endsWith("e1s2") ? codePage : idpPage);
  }
  if (host === "moodle.uni.test" && path.startsWith("/fixture/files/")) return answerFile(path, headers, response);
  if (host === "moodle.uni.test" && path === "/my/courses.php") return redirect("/login/index.php");
  if (host === "moodle.uni.test" && path.startsWith(FEDERATED_LOGIN)) return redirect(IDP_SIGN_IN);
  return page(moodlePage(path));
}

const signInPage = `<!doctype html><html><body><h1>Welcome back</h1>
<button style="width:120px;height:32px">Log in</button></body></html>`;

/// What the AI notebook fixture keeps on the server, so that it outlives a
/// reload of its page (and a restart of the application): whether the send
/// button is held disabled, whether Copy does nothing, the next answer's
/// Markdown, the file name the answer's citation opens, the Audio Overviews made (each ready
/// `readyAfterMs` after Generate) and the bytes a Download serves as
/// audio/mp4. Tests change these members as they go.
function gnbFixture() {
  return {
    holdSend: false,
    copyDoesNothing: false,
    answer: "",
    cited: "",
    readyAfterMs: 4000,
    overviews: [],
    audio: Buffer.concat([Buffer.from([0, 0, 0, 24]), Buffer.from("ftypM4A \0\0\0\0M4A isomTessarine fixture audio")]),
  };
}

function answerGnb(gnb, method, path, body, response) {
  const url = new URL(path, "https://notebook.test");
  const json = (value) => response.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(value));
  if (url.pathname === "/gnb/control") {
    const notebook = url.searchParams.get("notebook") ?? "";
    const now = Date.now();
    const overviews = gnb.overviews
      .filter((o) => o.notebook === notebook)
      .map((o) => ({ id: o.id, title: o.title, ready: now - o.started >= gnb.readyAfterMs }));
    return json({
      holdSend: gnb.holdSend,
      copyDoesNothing: gnb.copyDoesNothing,
      answer: gnb.answer,
      cited: gnb.cited,
      overviews,
    });
  }
  if (url.pathname === "/gnb/generate" && method === "POST") {
    let asked = {};
    try {
      asked = JSON.parse(body);
    } catch {
      // an unreadable body asks for nothing in particular
    }
    const id = gnb.overviews.length + 1;
    gnb.overviews.push({
      id,
      notebook: String(asked.notebook ?? ""),
      title: `Overview ${id}`,
      started: Date.now(),
      asked,
    });
    return json({ id });
  }
  const audio = /^\/gnb\/audio\/(\d+)$/.exec(url.pathname);
  const overview = audio && gnb.overviews.find((o) => o.id === Number(audio[1]));
  if (overview) {
    response
      .writeHead(200, {
        "content-type": "audio/mp4",
        "content-length": gnb.audio.length,
        "content-disposition": `attachment; filename="${overview.title}.m4a"`,
      })
      .end(gnb.audio);
    return;
  }
  response.writeHead(404).end();
}

// The sites of this file's last start while they listen: the proxy's port is
// fixed, and a test that failed before its cleanup must not take the next
// test's port with it.
let listening = null;

/// Starts the proxy and the sites; `stop()` ends both.
export async function startChatSites() {
  if (listening) await listening.stop();
  const requests = [];
  const reports = [];
  // `signedIn` serves the course pages of moodleSite.mjs; `lecturePdf` and
  // `portalQr` are the bytes of its lecture PDF and its QR code.
  const options = { codes: false, signedIn: false, lecturePdf: null, portalQr: null, gnb: gnbFixture() };
  const answer = (request, response, secure) => {
    const host = String(request.headers.host ?? "").replace(/:\d+$/, "");
    // A request through the proxy without a tunnel names the whole address.
    const path = secure ? (request.url ?? "/") : (request.url ?? "/").replace(/^http:\/\/[^/]*/, "") || "/";
    {
      requests.push({
        host,
        path,
        secure,
        method: request.method,
        agent: request.headers["user-agent"] ?? "",
        cookie: request.headers.cookie ?? "",
      });
      if (request.method === "POST" && path === "/report") {
        let body = "";
        request.on("data", (chunk) => (body += chunk));
        request.on("end", () => {
          try {
            reports.push({ host, ...JSON.parse(body) });
          } catch {
            reports.push({ host, event: "unreadable" });
          }
          response.writeHead(204).end();
        });
        return;
      }
      if (path === "/favicon.ico") {
        response.writeHead(404).end();
        return;
      }
      const headers = {
        "content-type": "text/html; charset=utf-8",
        "set-cookie": "tn_fixture=kept; Max-Age=31536000; Path=/; Secure; SameSite=Lax",
      };
      if (host.endsWith(".uni.test")) {
        let body = "";
        request.on("data", (chunk) => (body += chunk));
        request.on("end", () =>
          answerUniversity({ host, path, method: request.method, body, secure, headers, reports, options }, response),
        );
        return;
      }
      if (host === "notebook.test" && path.startsWith("/gnb/")) {
        let body = "";
        request.on("data", (chunk) => (body += chunk));
        request.on("end", () => answerGnb(options.gnb, request.method, path, body, response));
        return;
      }
      if (host === "notebook.test") {
        // The AI notebook's web app: its notebook pages imitate what the
        // page library reads (tests/fixtures/gnb).
        const file = path.startsWith("/notebook/") ? "notebook.html" : "library.html";
        response.writeHead(200, headers).end(readFileSync(join(repo, "tests/fixtures/gnb", file)));
        return;
      }
      if (/\/(login|signin)(\/|\?|$)/.test(path)) {
        response.writeHead(200, headers).end(signInPage);
        return;
      }
      const accept = path.startsWith("/chat/pictures") ? ".png,.jpg" : ".pdf,.md,text/plain,image/png";
      response.writeHead(200, headers).end(chatPage({ accept, staysDisabled: path.startsWith("/chat/disabled") }));
    }
  };
  const tls = createHttpsServer(
    {
      key: readFileSync(join(repo, "tests/fixtures/tls/key.pem")),
      cert: readFileSync(join(repo, "tests/fixtures/tls/cert.pem")),
    },
    (request, response) => answer(request, response, true),
  );
  // Plain http reaches only the university's hosts, so that a request the
  // Moodle pane must never make would be seen.
  const proxy = createServer((request, response) => {
    if (/^http:\/\/[a-z.]*\.uni\.test[:/]/.test(request.url ?? "")) answer(request, response, false);
    else response.writeHead(403).end("only tunnels");
  });
  const sockets = new Set();
  proxy.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  proxy.on("connect", (request, socket, head) => {
    socket.write("HTTP/1.1 200 Connection Established\r\n\r\n");
    if (head && head.length) socket.unshift(head);
    tls.emit("connection", socket);
  });
  await new Promise((done, fail) => {
    proxy.once("error", fail);
    proxy.listen(PROXY_PORT, "127.0.0.1", done);
  });
  const sites = {
    requests,
    reports,
    options,
    stop: () =>
      new Promise((done) => {
        if (listening === sites) listening = null;
        if (!proxy.listening) return done();
        proxy.close(() => done());
        for (const socket of sockets) socket.destroy();
      }),
  };
  listening = sites;
  return sites;
}

/// Waits until the notebook page of `id` runs in the pane: its first request
/// for its controls. A script call sent while the pane was still changing
/// pages goes unanswered by the old page until the bridge's answer limit.
export async function notebookPageRuns(sites, id) {
  await eventually(() => sites.requests.find((r) => r.path === `/gnb/control?notebook=${id}`));
}

/// Waits until `check()` gives a truthy value (at most `ms`).
export async function eventually(check, ms = 20000) {
  const end = Date.now() + scaled(ms);
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out waiting for the fixture sites");
    await new Promise((r) => setTimeout(r, 100));
  }
}
