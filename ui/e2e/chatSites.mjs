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

const signInPage = `<!doctype html><html><body><h1>Welcome back</h1>
<button style="width:120px;height:32px">Log in</button></body></html>`;

/// Starts the proxy and the sites; `stop()` ends both.
export async function startChatSites() {
  const requests = [];
  const reports = [];
  const tls = createHttpsServer(
    {
      key: readFileSync(join(repo, "tests/fixtures/tls/key.pem")),
      cert: readFileSync(join(repo, "tests/fixtures/tls/cert.pem")),
    },
    (request, response) => {
      const host = String(request.headers.host ?? "").replace(/:\d+$/, "");
      const path = request.url ?? "/";
      requests.push({
        host,
        path,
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
      if (/\/(login|signin)(\/|\?|$)/.test(path)) {
        response.writeHead(200, headers).end(signInPage);
        return;
      }
      const accept = path.startsWith("/chat/pictures") ? ".png,.jpg" : ".pdf,.md,text/plain,image/png";
      response.writeHead(200, headers).end(chatPage({ accept, staysDisabled: path.startsWith("/chat/disabled") }));
    },
  );
  const proxy = createServer((request, response) => response.writeHead(403).end("only tunnels"));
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
  return {
    requests,
    reports,
    stop: () =>
      new Promise((done) => {
        proxy.close(() => done());
        for (const socket of sockets) socket.destroy();
      }),
  };
}

/// Waits until `check()` gives a truthy value (at most `ms`).
export async function eventually(check, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out waiting for the fixture sites");
    await new Promise((r) => setTimeout(r, 100));
  }
}
