// The auto-hiding of the title row and the note list as React state: what
// each dynamic rule last found, the pointer over a bar, and a bar shown by
// its reveal strip until the rule next finds it should show.

import { useCallback, useEffect, useRef, useState } from "react";
import type { Settings } from "../app/api";
import type { LiveCamera } from "../editor/editorTypes";
import type { Rect } from "../editor/geometry/points";
import {
  LEAVE_HIDE_MS,
  LIST_RULE_EVERY_MS,
  listHidden,
  listMode,
  titleHidden,
  titleMode,
  type AutohideMode,
} from "./autohide";

export type Bar = "title" | "list";

export interface AutoHide {
  titleMode: AutohideMode;
  listMode: AutohideMode;
  titleHidden: boolean;
  listHidden: boolean;
  /** The editor's live camera callback. */
  onLiveCam(cam: LiveCamera): void;
  enter(bar: Bar): void;
  leave(bar: Bar): void;
  /** Shown through its reveal strip (or a new note for the title). */
  force(bar: Bar): void;
  pickerOpen(open: boolean): void;
}

const SELECTOR: Record<Bar, string> = { title: ".title-row", list: ".note-list" };

function holdsPointerOrFocus(bar: Bar): boolean {
  const el = document.querySelector(SELECTOR[bar]);
  return !!el && (el.contains(document.activeElement) || el.matches(":hover"));
}

export function useAutoHide(settings: Settings, content: () => { bounds: Rect[]; listWidth: number } | null): AutoHide {
  const [ruleHidden, setRuleHidden] = useState({ title: false, list: false });
  const [hover, setHover] = useState({ title: false, list: false });
  const [forced, setForced] = useState({ title: false, list: false });
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const contentRef = useRef(content);
  contentRef.current = content;
  const picker = useRef(false);
  const leaveTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const listRuleAt = useRef(0);

  const onLiveCam = useCallback((cam: LiveCamera) => {
    const s = settingsRef.current;
    if (titleMode(s) === "dynamic" && !holdsPointerOrFocus("title")) {
      setRuleHidden((was) => {
        const hidden = titleHidden(was.title, cam);
        if (!hidden) setForced((f) => (f.title ? { ...f, title: false } : f));
        return hidden === was.title ? was : { ...was, title: hidden };
      });
    }
    const now = Date.now();
    const seen = contentRef.current();
    if (
      listMode(s) === "dynamic" &&
      seen &&
      now - listRuleAt.current >= LIST_RULE_EVERY_MS &&
      !holdsPointerOrFocus("list")
    ) {
      listRuleAt.current = now;
      setRuleHidden((was) => {
        const hidden = listHidden(was.list, cam, seen.listWidth, seen.bounds);
        if (!hidden) setForced((f) => (f.list ? { ...f, list: false } : f));
        return hidden === was.list ? was : { ...was, list: hidden };
      });
    }
  }, []);

  const leave = useCallback((bar: Bar) => {
    if (leaveTimer.current) clearTimeout(leaveTimer.current);
    leaveTimer.current = setTimeout(() => {
      leaveTimer.current = null;
      const el = document.querySelector(SELECTOR[bar]);
      if (picker.current || (el && el.contains(document.activeElement))) return;
      setHover((h) => ({ ...h, [bar]: false }));
      setForced((f) => ({ ...f, [bar]: false }));
    }, LEAVE_HIDE_MS);
  }, []);

  useEffect(
    () => () => {
      if (leaveTimer.current) clearTimeout(leaveTimer.current);
    },
    [],
  );

  const hiddenFor = (bar: Bar, mode: AutohideMode) =>
    mode === "hover" ? !hover[bar] && !forced[bar] : mode === "dynamic" ? ruleHidden[bar] && !forced[bar] : false;
  const tMode = titleMode(settings);
  const lMode = listMode(settings);
  return {
    titleMode: tMode,
    listMode: lMode,
    titleHidden: hiddenFor("title", tMode),
    listHidden: hiddenFor("list", lMode),
    onLiveCam,
    enter: useCallback((bar: Bar) => setHover((h) => (h[bar] ? h : { ...h, [bar]: true })), []),
    leave,
    force: useCallback((bar: Bar) => setForced((f) => (f[bar] ? f : { ...f, [bar]: true })), []),
    pickerOpen: useCallback((open: boolean) => {
      picker.current = open;
    }, []),
  };
}
