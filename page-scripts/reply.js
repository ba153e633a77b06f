/* The reply library: the chat's send and stop buttons. Carried whole inside
   each step script that uses it; installs nothing. */
function owShown(el) {
  if (!el || !el.getBoundingClientRect) return false;
  const box = el.getBoundingClientRect();
  return box.width > 0 && box.height > 0;
}

/* The first shown button that has the class, or whose trimmed aria-label
   matches the pattern. */
function owButton(cls, pattern) {
  for (const button of document.querySelectorAll("button")) {
    const hasClass = button.classList.contains(cls);
    const label = button.getAttribute("aria-label");
    if (!hasClass && label === null) continue;
    if (!owShown(button)) continue;
    if (hasClass || pattern.test(label.trim())) return button;
  }
  return null;
}

function owStopButton() {
  const word = /(^|[^\p{L}\p{N}_])(stop|interrupt|leállítás)(?![\p{L}\p{N}_])/u;
  for (const el of document.querySelectorAll('button, [role="button"]')) {
    if (!owShown(el)) continue;
    const text = [el.getAttribute("aria-label") || "", el.getAttribute("data-testid") || "", el.getAttribute("class") || ""]
      .join(" ")
      .toLowerCase();
    if (word.test(text)) return el;
  }
  return owButton("stop", /^(stop|interrupt)\b|^(válasz leállítása|leállítás)$/i);
}

function owSendButton() {
  const button = owButton("send-button", /^(send( message)?|üzenet küldése|küldés)$/i);
  if (!button || button.classList.contains("stop") || button === owStopButton()) return null;
  return button;
}
