/* One reading of a quick ask's reply: whether a new reply element exists
   (more than the baseline stored before sending), whether the site is still
   writing, a sign-in wall, the newest reply as Markdown or, without one, the
   page's error alert and message-limit notice, and the visible reasoning.
   Carried after the login-wall and reply libraries; installs nothing. */
function tnQuickPoll() {
  const before = window.__tnQuick && Array.isArray(window.__tnQuick.before) ? window.__tnQuick.before : [];
  const now = tnReplyCounts();
  let k = -1;
  for (let i = 0; i < now.length; i++) {
    if (now[i] > (typeof before[i] === "number" ? before[i] : 0)) {
      k = i;
      break;
    }
  }
  const writing =
    owStopVisible() ||
    tnTurnBusy() ||
    !!document.querySelector('[data-is-streaming="true"], [data-is-streaming="1"], .result-streaming, [data-testid="stop-button"]');
  const signin = owLoginWall();
  tnOpenThinking();
  const thinking = tnThinking();
  const url = String(location.href);
  if (k < 0) return { found: false, writing, signin, error: tnPageError(), limit: tnLimitNotice(), url, thinking };
  const all = document.querySelectorAll(tnReplySel[k]);
  const el = all.length ? tnReplyEl(all[all.length - 1]) : null;
  return { found: true, writing, signin, text: el ? owMd(el) : "", url, thinking };
}
