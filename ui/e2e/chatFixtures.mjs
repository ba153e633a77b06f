import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";

const repo = resolve(import.meta.dirname, "../..");

// Page parts of the fixture chat sites that the reply and model-picker
// libraries read: a model picker with its menu and a "More models" submenu,
// a "Think" switch, and replies that stream in an assistant turn with a
// stop button until they are complete. The quick ask drives them through the
// real application (chatSites.mjs); the page-script test loads the same
// parts on a plain page of its own.

/// The picker, its menu and the streaming reply, as markup and script for a
/// chat page whose message box is #prompt-textarea and send button #send.
/// `report(body)` must exist in the page.
export const quickChatParts = `
<div id="picker-row" style="position:absolute;left:20px;top:330px;width:420px;height:40px">
  <button id="picker" aria-haspopup="menu" style="width:160px;height:30px">Claude Sonnet 4</button>
  <button id="think" aria-label="Think" aria-pressed="false" style="width:80px;height:30px">Think</button>
</div>
<div id="menu" role="menu" style="display:none;position:absolute;left:20px;top:370px;width:260px">
  <div role="menuitemradio" aria-checked="true" style="height:28px">Claude Sonnet 4</div>
  <div role="menuitemradio" aria-checked="false" style="height:28px">Opus 4.1</div>
  <div role="menuitem" style="height:40px"><div>Claude Max Preview</div><div>Upgrade to Max</div></div>
  <div role="menuitem" id="more" style="height:28px">More models</div>
</div>
<div id="submenu" role="menu" style="display:none;position:absolute;left:290px;top:370px;width:200px">
  <div role="menuitemradio" aria-checked="false" style="height:28px">Haiku 3</div>
</div>
<main id="thread" style="position:absolute;left:460px;top:20px;width:600px"></main>
<script>
const picker = document.getElementById("picker");
const menu = document.getElementById("menu");
const submenu = document.getElementById("submenu");
picker.addEventListener("click", () => { menu.style.display = menu.style.display === "none" ? "block" : "none"; submenu.style.display = "none"; });
document.getElementById("more").addEventListener("click", () => { submenu.style.display = "block"; });
document.addEventListener("keydown", (e) => { if (e.key === "Escape") { menu.style.display = "none"; submenu.style.display = "none"; } });
for (const entry of document.querySelectorAll('[role="menuitemradio"]')) entry.addEventListener("click", (e) => {
  report({ event: "model", label: entry.textContent.trim(), trusted: e.isTrusted });
  picker.textContent = entry.textContent.trim();
  for (const other of document.querySelectorAll('[role="menuitemradio"]')) other.setAttribute("aria-checked", String(other === entry));
});
document.getElementById("think").addEventListener("click", (e) => {
  const think = e.currentTarget; think.setAttribute("aria-pressed", String(think.getAttribute("aria-pressed") !== "true"));
  report({ event: "think", on: think.getAttribute("aria-pressed") });
});
/* The study tools' requests get canned replies: as many cards as the cards
   prompt asks for, a review marking every card correct but the last (partial),
   and a short study sheet. */
const studyReply = (question) => {
  const esc = (t) => t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
  if (question.includes("<<<TESSARINE_CARDS>>>")) {
    const n = Number((/Write exactly (\\d+) cards/.exec(question) || [])[1] || 3);
    const cards = Array.from({ length: n }, (_, i) => ({ id: String(i + 1), topic: "lift", question: "What is card " + (i + 1) + " about?", answer: "Lift " + (i + 1) + "." }));
    return "<p>" + esc("<<<TESSARINE_CARDS>>>" + JSON.stringify({ cards }) + "<<<END>>>") + "</p>";
  }
  if (question.includes("<<<TESSARINE_REVIEW>>>")) {
    const ids = [...question.matchAll(/^Card \\d+ \\(id (.+)\\)$/gm)].map((m) => m[1]);
    const reviews = ids.map((id, i) => ({ id, mark: i === ids.length - 1 ? "partial" : "correct", note: "Fine." }));
    return "<p>" + esc("<<<TESSARINE_REVIEW>>>" + JSON.stringify({ reviews, recap: "Solid work.", focus: ["lift"] }) + "<<<END>>>") + "</p>";
  }
  if (question.startsWith("You are helping an aerospace engineering student")) return "<h1>Lift sheet</h1><ul><li>Lift grows with speed squared</li></ul><p>Recap line</p>";
  return null;
};
/* A question answers "The answer is **4**." in three pieces, 500 ms apart.
   One holding "slow" shows its first piece, then after 1.5 s keeps writing
   (a stop button and a streaming turn) until the stop button is clicked. */
window.__answer = (question) => {
  const thread = document.getElementById("thread");
  const user = document.createElement("div"); user.setAttribute("data-message-author-role", "user"); user.textContent = question; thread.append(user);
  const turn = document.createElement("article"); turn.setAttribute("data-turn", "assistant");
  const reply = document.createElement("div"); reply.setAttribute("data-message-author-role", "assistant"); turn.append(reply); thread.append(turn);
  const study = studyReply(question);
  if (study) {
    setTimeout(() => {
      reply.innerHTML = study;
      const r = document.createRange(); r.selectNodeContents(reply); getSelection().removeAllRanges(); getSelection().addRange(r);
    }, 300);
    return;
  }
  const slow = /slow/.test(question);
  const pieces = slow ? ["The partial answer", " keeps", " growing", " on"] : ["The answer", " is", " **4**."];
  let step = 0;
  const show = () => { const p = document.createElement("p"); p.innerHTML = pieces.slice(0, ++step).join("").replace(/\\*\\*(.+?)\\*\\*/, "<strong>$1</strong>"); reply.replaceChildren(p); };
  if (!slow) {
    // The finished reply ends up selected, as a user would select it to take it back.
    const select = () => { const r = document.createRange(); r.selectNodeContents(reply); getSelection().removeAllRanges(); getSelection().addRange(r); };
    const tick = () => { show(); if (step < pieces.length) setTimeout(tick, 500); else select(); };
    setTimeout(tick, 300);
    return;
  }
  setTimeout(show, 300);
  setTimeout(() => {
    turn.setAttribute("data-talvt-turn-state", "streaming");
    const stop = document.createElement("button"); stop.setAttribute("aria-label", "Stop generating"); stop.textContent = "Stop"; stop.style.cssText = "width:60px;height:30px";
    document.getElementById("composer").append(stop);
    const timer = setInterval(() => { if (step < pieces.length) show(); }, 700);
    stop.addEventListener("click", () => { clearInterval(timer); turn.setAttribute("data-talvt-turn-state", "complete"); stop.remove(); report({ event: "stop" }); });
  }, 1800);
};
</script>`;

/// The page libraries as the program carries them, with the fixture hosts
/// written in (the pages here are served from 127.0.0.1 as "claude").
export function pageLibraries(names = ["login-wall", "composer", "reply", "model-picker", "quick-poll"]) {
  const hosts = {
    __TN_GOOGLE_SIGN_IN_HOST__: "accounts.test",
    __TN_CLAUDE_HOST__: "127.0.0.1",
    __TN_GEMINI_HOST__: "gemini.test",
  };
  return names
    .map((name) =>
      readFileSync(join(repo, "page-scripts", `${name}.js`), "utf8").replace(/__TN_[A-Z_]+__/g, (mark) => hosts[mark]),
    )
    .join("\n");
}
