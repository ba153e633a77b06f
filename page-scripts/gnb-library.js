/* The AI notebook page library.
   Everything the program knows about the notebook web app's page lives here;
   the backend sends this whole expression with every call and takes one
   function of the object it gives. The page follows the language of the
   signed-in account, so buttons are found by their Material icon names,
   data-testid values, roles, element types and positions, never by their
   visible labels. Each function is a plain expression answering JSON; a
   failed lookup answers {ok: false, why} with a short reason. The library
   only reads the page and reports points to click; the backend clicks. */
(() => {
  const SIGN_IN_HOST = "__TN_SIGN_IN_HOST__";
  const TABS = ["sources", "chat", "studio"];
  const TAB_IDS = {
    sources: "notebook-mobile-tab-source",
    chat: "notebook-mobile-tab-chat",
    studio: "notebook-mobile-tab-studio",
  };

  const visible = (e) => {
    if (!e || !e.getBoundingClientRect) return false;
    const box = e.getBoundingClientRect();
    return box.width > 2 && box.height > 2 && getComputedStyle(e).visibility !== "hidden";
  };
  const all = (selector, root = document) => Array.from(root.querySelectorAll(selector)).filter(visible);
  const icon = (e) => {
    const found = e.querySelector("mat-icon");
    return found ? found.textContent.trim() : "";
  };
  const centre = (e) => {
    e.scrollIntoView({ block: "nearest", inline: "nearest" });
    const box = e.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  };
  const buttons = (root = document) => all("button, [role=button]", root);
  const withIcon = (name, root) => buttons(root).find((b) => icon(b) === name) || null;
  const point = (e, why) => (e ? { ok: true, ...centre(e) } : { ok: false, why });
  const lower = (text) => String(text).trim().toLowerCase();
  const inChat = (e) => !!e.closest("chat-message");
  const leaves = () =>
    Array.from(document.querySelectorAll("body *")).filter((e) => e.children.length === 0 && visible(e) && !inChat(e));
  const leafMatch = (name) => {
    const wanted = lower(name);
    return leaves().find((e) => lower(e.textContent) === wanted) || null;
  };
  const dialog = () => document.querySelector("mat-dialog-container");
  const threeTabs = () => {
    const tabs = all("[role=tab]");
    return tabs.length === 3 ? tabs : null;
  };
  const squash = (text) => String(text).replace(/\s+/g, " ").trim();
  const answers = () =>
    Array.from(document.querySelectorAll("chat-message")).filter((m) => m.querySelector(".to-user-message-card-content"));
  const lastAnswer = () => {
    const list = answers();
    return list.length ? list[list.length - 1] : null;
  };
  const copyButton = (answer) => (answer ? withIcon("copy", answer) : null);
  const setText = (area, text) => {
    area.focus();
    const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
    setter.call(area, text);
    area.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const heading = (e) => {
    for (let s = e.previousElementSibling; s; s = s.previousElementSibling) {
      const text = (s.innerText || "").trim();
      if (text && text.length < 40 && !s.querySelector("mat-radio-button")) return text;
    }
    return null;
  };
  const dropdowns = (root) =>
    Array.from(root.querySelectorAll("button")).filter(
      (b) => icon(b) === "keyboard_arrow_down" || (b.innerText || "").includes("keyboard_arrow_down"),
    );
  const sourceCountOf = (text) => {
    const found = /(\d+)\s+source/i.exec(text) || /(\d+)\s+forr/i.exec(text);
    return found ? Number(found[1]) : null;
  };

  const api = {
    state() {
      const path = location.pathname;
      const idMatch = /\/notebook\/([A-Za-z0-9_-]+)/.exec(path);
      const id = idMatch ? idMatch[1] : null;
      const input = document.querySelector("notebook input[type=text], header input[type=text]");
      const title = input ? input.value : null;
      const tabs = threeTabs();
      let tab = null;
      if (tabs) {
        const at = tabs.findIndex((t) => t.getAttribute("aria-selected") === "true");
        tab = at >= 0 ? TABS[at] : null;
      }
      const sourceEl = document.querySelector(".source-title");
      const source = sourceEl && visible(sourceEl) ? sourceEl.textContent.trim() : null;
      const broken =
        id !== null &&
        !title &&
        !document.querySelector("chat-panel") &&
        !document.querySelector("textarea");
      let account = null;
      const email = /[A-Za-z0-9_.+-]+@[A-Za-z0-9_-]+\.[A-Za-z0-9_.-]+/;
      for (const e of document.querySelectorAll("a[aria-label], button[aria-label]")) {
        const found = email.exec(e.getAttribute("aria-label"));
        if (found) {
          account = found[0];
          break;
        }
      }
      return {
        url: location.href,
        id,
        title,
        signedOut: location.hostname === SIGN_IN_HOST,
        tab,
        source,
        broken,
        account,
      };
    },
    tab(name) {
      let el = null;
      const tabs = threeTabs();
      if (tabs) el = tabs[TABS.indexOf(name)] || null;
      if (!el) el = document.querySelector(`[data-testid="${TAB_IDS[name]}"]`);
      if (!el || !visible(el)) return { ok: true, x: null };
      return { ...point(el), selected: el.getAttribute("aria-selected") === "true" };
    },
    strayUi() {
      const box = dialog();
      if (box) {
        const close = withIcon("close", box);
        return close ? { ok: true, kind: "click", ...centre(close) } : { ok: true, kind: "escape" };
      }
      if (all("[role=menu]").length) return { ok: true, kind: "escape" };
      const back = withIcon("arrow_back");
      if (back) return { ok: true, kind: "click", ...centre(back) };
      return { ok: false };
    },
    addSources() {
      const found = buttons().find(
        (b) =>
          icon(b) === "add_2" && (b.innerText || "").trim().length > 6 && b.getBoundingClientRect().top > 60,
      );
      return point(found, "no Add sources button");
    },
    catchUpload() {
      if (window.__tnHook !== true) {
        const click = HTMLInputElement.prototype.click;
        HTMLInputElement.prototype.click = function () {
          if (this.type === "file") {
            window.__tnFile = this;
            return;
          }
          return click.call(this);
        };
        window.__tnHook = true;
      }
      window.__tnFile = null;
      return point(withIcon("upload"), "no Upload files button");
    },
    sourceCount() {
      return sourceCountOf(document.body.innerText);
    },
    sourceRow(name) {
      const leaf = leafMatch(name);
      if (!leaf) return { ok: false, why: "source not listed" };
      let el = leaf;
      for (let level = 0; el && level < 8; level++, el = el.parentElement) {
        const more = withIcon("more_vert", el);
        if (more) return point(more);
      }
      return { ok: false, why: "source not listed" };
    },
    sourcesEmpty() {
      const count = api.sourceCount();
      if (count !== null) return count === 0;
      if (!api.addSources().ok) return null;
      return all("input[type=checkbox], mat-checkbox, [role=checkbox]").length === 0;
    },
    sourcesListed(names) {
      const seen = new Set(leaves().map((e) => lower(e.textContent)).filter((t) => t));
      return names.map((name) => seen.has(lower(name)));
    },
    openSource(name) {
      return point(leafMatch(name), "source not listed");
    },
    menuDelete() {
      const item = all("[role=menuitem]").find((e) =>
        Array.from(e.querySelectorAll("mat-icon")).some((m) => m.textContent.trim() === "delete"),
      );
      return point(item, "no Delete item");
    },
    confirmDelete() {
      const box = dialog();
      const list = box ? buttons(box) : [];
      return point(list.length ? list[list.length - 1] : null, "no confirm button");
    },
    composer() {
      const box = all("textarea").find((t) => t.closest("chat-panel") || t.hasAttribute("aria-label"));
      if (!box) return { ok: false, why: "no message box" };
      const send = withIcon("arrow_upward", box.closest("chat-panel") || document);
      if (!send) return { ok: false, why: "no message box" };
      return { ok: true, send: centre(send), disabled: !!send.disabled };
    },
    type(text) {
      const area = all("chat-panel textarea")[0];
      if (!area) return { ok: false, why: "no message box" };
      setText(area, text);
      return { ok: true };
    },
    reply() {
      const last = lastAnswer();
      const done = !!copyButton(last);
      const out = { count: answers().length };
      if (withIcon("stop") || withIcon("stop_circle")) out.busy = true;
      else if (last) out.busy = !done;
      out.done = done;
      return out;
    },
    copyLast() {
      return point(copyButton(lastAnswer()), "no answer to copy");
    },
    plainLast() {
      const list = document.querySelectorAll("chat-message .to-user-message-inner-content");
      if (!list.length) return "";
      return (list[list.length - 1].innerText || "")
        .replace(/^\s*Thoughts\s*\n\s*expand_more\s*\n?/, "")
        .trim();
    },
    audioTile() {
      const tile = document.querySelector('[data-testid="create-artifact-tile"][data-artifact-type="1"]');
      return point(tile && visible(tile) ? tile : null, "no Audio Overview tile");
    },
    audioOptions() {
      const box = dialog();
      if (!box) return { ok: false, why: "dialog is not open" };
      const groups = [];
      box.querySelectorAll("mat-radio-group").forEach((group, index) => {
        const items = Array.from(group.querySelectorAll("mat-radio-button")).map((b, k) => ({
          label: ((b.innerText || "").replace(/\bcheck\b/, "").trim().split("\n")[0] || "").trim(),
          checked: !!b.querySelector("input:checked") || b.classList.contains("mdc-radio--checked"),
          k,
        }));
        groups.push({ kind: "radio", index, label: heading(group) || "Format", items });
      });
      box.querySelectorAll("mat-button-toggle-group").forEach((group, index) => {
        const items = Array.from(group.querySelectorAll("[role=radio]")).map((b, k) => ({
          label: (b.innerText || "").trim(),
          checked: b.getAttribute("aria-checked") === "true",
          k,
        }));
        groups.push({ kind: "toggle", index, label: heading(group) || "Length", items });
      });
      dropdowns(box).forEach((b, index) => {
        groups.push({
          kind: "dropdown",
          index,
          label: (b.parentElement && heading(b.parentElement)) || "",
          value: (b.innerText || "").replace("keyboard_arrow_down", "").trim(),
        });
      });
      return { ok: true, groups, hasFocus: !!box.querySelector("textarea") };
    },
    pickOption(kind, index, k) {
      const box = dialog();
      let el = null;
      if (box && kind === "radio") {
        const group = box.querySelectorAll("mat-radio-group")[index];
        el = group ? group.querySelectorAll("mat-radio-button")[k] : null;
      } else if (box) {
        const group = box.querySelectorAll("mat-button-toggle-group")[index];
        el = group ? group.querySelectorAll("[role=radio]")[k] : null;
      }
      return point(el || null, "option missing");
    },
    openDropdown(index) {
      const box = dialog();
      return point(box ? dropdowns(box)[index] || null : null, "dropdown missing");
    },
    dropdownChoices() {
      return all("[role=option], mat-option, [role=menuitem], [role=menuitemradio]").map((e, k) => ({
        k,
        label: squash(e.innerText || ""),
        ...centre(e),
      }));
    },
    closeDialog() {
      const box = dialog();
      if (!box || !visible(box)) return { ok: true };
      const close = withIcon("close", box);
      if (close) return point(close);
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
      return { ok: true };
    },
    audioItems() {
      return Array.from(document.querySelectorAll("artifact-library-item"))
        .filter((item) => Array.from(item.querySelectorAll("mat-icon")).some((m) => m.textContent.trim() === "audio_spark"))
        .map((item) => {
          const title = item.querySelector('[data-testid="artifact-title"]');
          const more = Array.from(item.querySelectorAll("button")).find((b) => icon(b) === "more_vert") || null;
          const busy = item.querySelector("mat-spinner, mat-progress-spinner, mat-progress-bar, [role=progressbar]");
          return {
            title: title ? title.textContent.trim() : "",
            ready: !!more && !busy,
            more: more && visible(more) ? centre(more) : null,
          };
        });
    },
    menuDownload() {
      const item = all("[role=menuitem]").find((e) =>
        Array.from(e.querySelectorAll("mat-icon")).some((m) => m.textContent.trim() === "save_alt"),
      );
      return point(item, "no Download item");
    },
    citations() {
      return all("button.citation-marker").map((b, i) => ({
        i,
        label: squash(b.innerText || "").slice(0, 80),
        ...centre(b),
      }));
    },
    sourceTitle() {
      const el = document.querySelector("div.source-title");
      return el && visible(el) ? squash(el.innerText || "") : "";
    },
    focusAndGenerate(text) {
      const box = dialog();
      if (!box) return { ok: false, why: "dialog is not open" };
      const area = box.querySelector("textarea");
      if (area && text) setText(area, text);
      const list = buttons(box);
      return point(list.length ? list[list.length - 1] : null, "no Generate button");
    },
  };
  return api;
})()
