// The Moodle browser: a pane with a tool bar, a status line, the banners and
// an empty slot whose screen rectangle the native Moodle pane covers. It
// finds the notebook's course, runs its scripts in the Moodle page, reacts
// to the page's messages and downloads, and hands files to the note.

import { useCallback, useEffect, useRef, useState } from "react";
import { api, type MoodleDownload, type MoodleMessage } from "../app/api";
import { subscribeBackend } from "../app/api/events";
import { useCoverNativeViews } from "../app/dialogs/coverNativeViews";
import { strings } from "../app/strings";
import { sendAsSource } from "./asSource";
import { useBanners } from "./banners/Banners";
import {
  collectNotebookNames,
  orderCourses,
  pickCourse,
  shownName,
  type Course,
  type NotebookNames,
} from "./courseMatch";
import { DragTracker, canvasElement } from "./drag";
import {
  ghost_fail,
  ghost_file,
  ghost_current,
  ghost_shape,
  moodle_held,
  release_moodle,
  type MoodleFile,
} from "./handoff";
import { lookScript } from "./pageScripts/look";
import { courseListerScript } from "./pageScripts/courses";
import { addAddressScript, fileLinksScript } from "./pageScripts/files";
import { weekFinderScript } from "./pageScripts/week";
import { readColours } from "./colours";
import {
  formatSize,
  pushFront,
  readCustomLook,
  readRecent,
  readTab,
  RECENT_MAX,
  writeCustomLook,
  writeRecent,
  writeTab,
  type RecentDownload,
} from "./storage";
import {
  courseAddress,
  dashboardAddress,
  fileNameOf,
  hostUnder,
  isSignInAddress,
  looksLikeFile,
  parseAddress,
  site,
} from "./site";

export interface MoodlePaneProps {
  notebookPath: string;
  notebookName: string;
  /** Puts a file on the host's note; false when no note took it. */
  insertFile: (file: MoodleFile) => boolean;
  onClose: () => void;
  floating: boolean;
  /** Changed by the floating window whenever its geometry changes. */
  layout?: number;
  /** Docked only: close here and float with the page kept. */
  onFloat?: () => void;
  preservePage: boolean;
  onToast?: (text: string) => void;
}

export const OPEN_TIMEOUT_MS = 12000;
const SITE_ARGS = { moodleDomain: site.moodleDomain, federationDomain: site.federationDomain };
const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

interface PaneState {
  shown: boolean;
  ready: boolean;
  closed: boolean;
  floatingAway: boolean;
  storedId: number | null;
  selectedId: number | null;
  startAddress: string;
  currentAddress: string;
  wantAutoPick: boolean;
  picked: boolean;
  compared: boolean;
  courses: Course[];
  visited: Set<string>;
}

function freshState(): PaneState {
  return {
    shown: false,
    ready: false,
    closed: false,
    floatingAway: false,
    storedId: null,
    selectedId: null,
    startAddress: site.startAddress,
    currentAddress: "",
    wantAutoPick: false,
    picked: false,
    compared: false,
    courses: [],
    visited: new Set(),
  };
}

export function weekStatus(msg: MoodleMessage): string {
  const title = typeof msg.title === "string" ? msg.title.trim() : "";
  if (title === "") return "No current week section on this page.";
  return msg.confidence === "high" ? "Current week: " + title : "Possible section (low confidence): " + title;
}

function hostOf(url: unknown): string {
  return (typeof url === "string" && parseAddress(url)?.hostname) || "";
}

function onMoodleHost(url: string): boolean {
  const parsed = parseAddress(url);
  return !!parsed && /^https?:$/.test(parsed.protocol) && hostUnder(parsed.hostname, site.moodleDomain);
}

export function MoodlePane(props: MoodlePaneProps) {
  const propsRef = useRef(props);
  propsRef.current = props;
  const s = useRef<PaneState>(freshState());
  const slotRef = useRef<HTMLDivElement | null>(null);
  const [status, setStatusState] = useState("Opening Moodle…");
  const statusRef = useRef(status);
  const loadFailed = useRef(false);
  const setStatus = useCallback((text: string) => {
    statusRef.current = text;
    setStatusState(text);
  }, []);
  const [courses, setCourses] = useState<Course[]>([]);
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [names, setNames] = useState<NotebookNames>({ names: [], byCourse: new Map() });
  const namesRef = useRef(names);
  namesRef.current = names;
  const [currentAddress, setCurrentAddress] = useState("");
  const [customLook, setCustomLook] = useState(readCustomLook);
  const lookRef = useRef(customLook);
  lookRef.current = customLook;
  const tab = useRef(readTab());
  const [recent, setRecent] = useState<RecentDownload[]>(() => readRecent());
  const [lastDownload, setLastDownload] = useState<RecentDownload | null>(null);
  const [recentOpen, setRecentOpen] = useState(false);
  const [ready, setReady] = useState(false);
  useCoverNativeViews(recentOpen, ".moodle-recent-list");

  // ---- scripts in the page, one at a time -----------------------------------
  const scripts = useRef<Promise<void>>(Promise.resolve());
  const runScript = useCallback(
    (script: string, silent = false) => {
      scripts.current = scripts.current.then(() =>
        api.moodleEval(script).then(
          () => undefined,
          (error: unknown) => {
            if (!silent) setStatus(errorText(error));
          },
        ),
      );
      return scripts.current;
    },
    [setStatus],
  );

  const shortNames = useCallback((list: Course[]) => {
    const current = { name: propsRef.current.notebookName, courseId: s.current.storedId };
    const out: Record<string, string> = {};
    for (const course of list) out[String(course.id)] = shownName(course, namesRef.current, current);
    return out;
  }, []);

  const applyLook = useCallback(() => {
    if (!s.current.shown) return;
    void runScript(
      lookScript({
        on: lookRef.current,
        tab: tab.current,
        names: shortNames(s.current.courses),
        colours: readColours(),
        federationDomain: site.federationDomain,
      }),
      true,
    );
  }, [runScript, shortNames]);

  const runWeekFinder = useCallback(() => void runScript(weekFinderScript(SITE_ARGS)), [runScript]);
  const runCourseLister = useCallback(() => void runScript(courseListerScript(SITE_ARGS)), [runScript]);

  // ---- placement, one at a time ----------------------------------------------
  const placements = useRef<Promise<void>>(Promise.resolve());
  const place = useCallback(() => {
    placements.current = placements.current.then(async () => {
      const st = s.current;
      if (st.closed || !st.ready) return;
      const slot = slotRef.current?.getBoundingClientRect();
      if (!slot || slot.width < 40 || slot.height < 40) {
        if (/^(Opening|Waiting)/.test(statusRef.current)) setStatus("Waiting for the Moodle panel to lay out…");
        return;
      }
      const bounds = { x: slot.left, y: slot.top, w: slot.width, h: slot.height };
      if (st.shown) {
        await api.moodleBounds(bounds).catch((error: unknown) => setStatus(errorText(error)));
        return;
      }
      st.shown = true;
      setStatus("Opening Moodle…");
      try {
        const created = await api.moodleShow(st.startAddress, bounds);
        release_moodle();
        if (st.closed) {
          if (!st.floatingAway && !moodle_held()) void api.moodleHide().catch(() => undefined);
          return;
        }
        if (!created && propsRef.current.preservePage) {
          setStatus("");
          applyLook();
          return;
        }
        setStatus("Loading…");
        if (!created) await api.moodleNav(st.startAddress).catch((error: unknown) => setStatus(errorText(error)));
        applyLook();
      } catch (error) {
        st.shown = false;
        setStatus(errorText(error));
      }
    });
  }, [applyLook, setStatus]);

  // ---- opening for a notebook ------------------------------------------------
  useEffect(() => {
    const st = freshState();
    s.current = st;
    setStatus("Opening Moodle…");
    setCourses([]);
    setSelectedId(null);
    setReady(false);
    let alive = true;
    const path = props.notebookPath;
    api.getNotebookMoodle(path).then(
      (id) => {
        if (!alive) return;
        if (typeof id === "number" && id > 0) {
          st.storedId = id;
          st.selectedId = id;
          st.startAddress = courseAddress(id);
          setSelectedId(id);
        } else {
          st.wantAutoPick = true;
        }
        st.ready = true;
        setReady(true);
      },
      (error: unknown) => {
        if (!alive) return;
        setStatus(errorText(error));
        st.wantAutoPick = true;
        st.ready = true;
        setReady(true);
      },
    );
    void collectNotebookNames(
      () => api.getHomeTiles(),
      (p) => api.getNotebookMoodle(p),
    ).then((found) => alive && setNames(found));
    return () => {
      alive = false;
    };
  }, [props.notebookPath, setStatus]);

  // Placing once ready, retried until shown, and again on size changes.
  useEffect(() => {
    if (!ready) return;
    const first = setTimeout(place, 40);
    const retry = setInterval(() => {
      if (!s.current.shown) place();
    }, 250);
    const warn = setTimeout(() => {
      if (!s.current.shown) setStatus("Moodle did not open. Close this pane and try again.");
    }, OPEN_TIMEOUT_MS);
    const onResize = () => place();
    window.addEventListener("resize", onResize);
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(onResize) : null;
    if (slotRef.current) observer?.observe(slotRef.current);
    return () => {
      clearTimeout(first);
      clearInterval(retry);
      clearTimeout(warn);
      window.removeEventListener("resize", onResize);
      observer?.disconnect();
    };
  }, [ready, place, setStatus]);

  const firstLayout = useRef(true);
  useEffect(() => {
    if (firstLayout.current) {
      firstLayout.current = false;
      return;
    }
    place();
  }, [props.layout, place]);

  // The look follows the theme.
  useEffect(() => {
    const observer = new MutationObserver(() => applyLook());
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
    return () => observer.disconnect();
  }, [applyLook]);

  // Closing: the native pane is hidden unless the pane floats away or docks.
  useEffect(
    () => () => {
      const st = s.current;
      st.closed = true;
      canvasElement()?.classList.remove("moodle-drop-target");
      if (!st.floatingAway && !moodle_held()) void api.moodleHide().catch(() => undefined);
    },
    [],
  );

  // ---- courses ---------------------------------------------------------------
  const openCourse = useCallback(
    (course: Course) => {
      const st = s.current;
      st.storedId = course.id;
      st.selectedId = course.id;
      setSelectedId(course.id);
      setStatus("Opening " + course.fullname);
      const path = propsRef.current.notebookPath;
      void api
        .setNotebookMoodle(path, course.id)
        .catch((error: unknown) => setStatus(errorText(error)))
        .then(() => api.moodleNav(course.viewurl || courseAddress(course.id)))
        .catch((error: unknown) => setStatus(errorText(error)));
    },
    [setStatus],
  );

  const coursesArrived = useCallback(
    (raw: unknown) => {
      const st = s.current;
      const list: Course[] = Array.isArray(raw)
        ? raw
            .filter((c): c is Record<string, unknown> => c !== null && typeof c === "object")
            .map((c) => ({
              id: Number(c.id) || 0,
              fullname: typeof c.fullname === "string" ? c.fullname : "",
              shortname: typeof c.shortname === "string" ? c.shortname : "",
              viewurl: typeof c.viewurl === "string" ? c.viewurl : "",
              current: c.current === true,
            }))
            .filter((c) => c.id > 0 && c.fullname !== "")
        : [];
      const name = propsRef.current.notebookName;
      st.courses = orderCourses(list, name);
      setCourses(st.courses);
      const decision = pickCourse(
        { wantAutoPick: st.wantAutoPick, storedId: st.storedId, picked: st.picked, compared: st.compared },
        name,
        st.courses,
      );
      st.wantAutoPick = decision.state.wantAutoPick;
      st.picked = decision.state.picked;
      st.compared = decision.state.compared;
      if (decision.action === "pick" && decision.course) openCourse(decision.course);
      else if (decision.action === "select" && decision.course) {
        st.selectedId = decision.course.id;
        setSelectedId(decision.course.id);
      }
      if (decision.action !== "pick" && decision.status) setStatus(decision.status);
      applyLook();
    },
    [applyLook, openCourse, setStatus],
  );

  // ---- page reactions --------------------------------------------------------
  const pageFinished = useCallback(
    (url: string) => {
      const st = s.current;
      st.currentAddress = url;
      setCurrentAddress(url);
      const parsed = parseAddress(url);
      if (!parsed) return;
      const host = parsed.hostname;
      if (!hostUnder(host, site.universityDomain) && !hostUnder(host, site.federationDomain)) return;
      if (isSignInAddress(parsed)) {
        setStatus(strings.moodleSignIn);
        return;
      }
      if (!hostUnder(host, site.moodleDomain)) return;
      const path = parsed.pathname;
      st.visited.add(path);
      const overview = path.includes("/my/") || path.endsWith("courses.php");
      if (overview && st.storedId === null && !st.picked) st.wantAutoPick = true;
      const coursePage = /course\/view\.php/i.test(path);
      if (overview || coursePage || st.courses.length === 0) runCourseLister();
      if (coursePage) runWeekFinder();
      const trimmed = path.replace(/\/+$/, "");
      setStatus(trimmed === "/my" || trimmed === "/my/index.php" ? "Dashboard" : "");
      void runScript(fileLinksScript(SITE_ARGS), true);
      applyLook();
      if (coursePage && lookRef.current) runWeekFinder();
    },
    [applyLook, runCourseLister, runScript, runWeekFinder, setStatus],
  );

  const banners = useBanners({
    startAddress: () => s.current.startAddress,
    setStatus,
    onMoodle: onMoodleHost,
  });
  const bannersRef = useRef(banners);
  bannersRef.current = banners;

  const drag = useRef<DragTracker | null>(null);
  if (!drag.current) {
    drag.current = new DragTracker({
      slot: () => slotRef.current?.getBoundingClientRect() ?? null,
      ratio: () => window.devicePixelRatio || 1,
      now: () => Date.now(),
      fetchFile: (url, name, token) => void runScript(addAddressScript(SITE_ARGS, url, name, token)),
      setStatus,
    });
  }

  const onMessage = useCallback(
    (msg: MoodleMessage) => {
      bannersRef.current.onMessage(msg);
      switch (msg.type) {
        case "page":
          // A load that could not reach its site ends on the engine's error page: the status says so instead.
          if (msg.phase === "failed") {
            loadFailed.current = true;
            setStatus(strings.siteUnreachable(hostOf(msg.url) || "Moodle"));
          } else if (msg.phase === "started") loadFailed.current = false;
          else if (msg.phase === "finished" && !loadFailed.current && typeof msg.url === "string")
            pageFinished(msg.url);
          break;
        case "login-required":
          setStatus(strings.moodleSignIn);
          break;
        case "login-auto":
          setStatus(strings.moodleSigningIn);
          break;
        case "courses":
          coursesArrived(msg.courses);
          break;
        case "custom-tab":
          if (msg.tab === "lectures" || msg.tab === "exercises") {
            tab.current = msg.tab;
            writeTab(msg.tab);
          }
          break;
        case "file-drag-begin":
        case "file-drag-move":
        case "file-drag-end":
          drag.current?.handle(msg);
          break;
        case "pdf-ghost": {
          const pages = Number(msg.pages);
          const token = Number(msg.token);
          const aspect = typeof msg.aspect === "number" ? msg.aspect : 1.294;
          if (pages > 0 && token > 0) ghost_shape(token, pages, aspect);
          break;
        }
        case "week":
          setStatus(weekStatus(msg));
          break;
      }
    },
    [coursesArrived, pageFinished, setStatus],
  );

  // Tokens of the files our own tool bar asked the page to fetch for the note.
  // A file the page marks for the note or as a source by itself is only
  // offered: it goes on only when the user presses a button of ours.
  const asked = useRef(new Set<number>());

  const insert = useCallback((file: MoodleFile) => {
    if (propsRef.current.insertFile(file)) return true;
    if (propsRef.current.floating) propsRef.current.onToast?.("Open the note to add this file.");
    return false;
  }, []);

  const addRecent = useCallback((file: MoodleFile) => {
    const entry = { ...file, at: Date.now() };
    setRecent((list) => {
      const next = pushFront(list, entry, RECENT_MAX);
      writeRecent(next);
      return next;
    });
    setLastDownload(entry);
  }, []);

  const removeRecent = useCallback((key: string) => {
    setRecent((list) => {
      const next = list.filter((e) => e.key !== key);
      writeRecent(next);
      return next;
    });
  }, []);

  const asSource = useCallback(
    (file: MoodleFile) => {
      setStatus("Sending " + file.name + " to your Gemini notebook…");
      void sendAsSource(file);
    },
    [setStatus],
  );

  const onDownload = useCallback(
    (d: MoodleDownload) => {
      const token = typeof d.token === "number" && Number.isFinite(d.token) ? d.token : 0;
      if (d.state === "completed" && typeof d.key === "string" && d.key !== "") {
        const file: MoodleFile = {
          key: d.key,
          mime: String(d.mime ?? ""),
          size: Number(d.size) || 0,
          name: typeof d.name === "string" && d.name !== "" ? d.name : "file.pdf",
        };
        const ours = token > 0 && asked.current.delete(token);
        if (d.insert && !d.source) {
          // A ghost is ours too: its file goes on only where the user drops it.
          const live = token > 0 && ghost_current()?.token === token;
          if (ghost_file(token, file)) {
            if (live) setStatus("Added " + file.name + " to the note.");
            return;
          }
        }
        if (d.insert && !d.source && ours) {
          insert(file);
          setStatus("Added " + file.name + " to the note.");
        } else {
          addRecent(file);
          setStatus("Downloaded " + file.name + ".");
        }
        return;
      }
      const message = typeof d.message === "string" && d.message !== "" ? d.message : "";
      setStatus(message || "Couldn't save " + (d.name || "the PDF") + ".");
      if (token > 0) {
        ghost_fail(token);
        asked.current.delete(token);
      }
    },
    [addRecent, insert, setStatus],
  );

  useEffect(() => {
    const stops = [subscribeBackend("moodle-msg", onMessage), subscribeBackend("moodle-download", onDownload)];
    return () => stops.forEach((stop) => stop());
  }, [onMessage, onDownload]);

  // ---- tool bar -----------------------------------------------------------------
  const courseById = (id: number | null) => (id === null ? undefined : courses.find((c) => c.id === id));

  const currentWeek = () => {
    const st = s.current;
    const id = st.selectedId ?? st.storedId;
    const parsed = parseAddress(st.currentAddress);
    if (parsed && /course\/view\.php/i.test(parsed.pathname)) {
      const pageId = parsed.searchParams.get("id");
      if (id === null || pageId === null || Number(pageId) === id) {
        runWeekFinder();
        return;
      }
    }
    if (id !== null) {
      const course = st.courses.find((c) => c.id === id);
      setStatus("Opening " + (course?.fullname ?? "course") + "…");
      void api.moodleNav(course?.viewurl || courseAddress(id)).catch((error: unknown) => setStatus(errorText(error)));
      return;
    }
    setStatus("Pick a course first.");
    runWeekFinder();
  };

  const chooseCourse = (id: number) => {
    const course = s.current.courses.find((c) => c.id === id);
    if (!course) return;
    s.current.picked = true;
    s.current.wantAutoPick = false;
    openCourse(course);
  };

  const toggleLook = (on: boolean) => {
    setCustomLook(on);
    lookRef.current = on;
    writeCustomLook(on);
    if (on && s.current.courses.length === 0) runCourseLister();
    place();
    applyLook();
  };

  const display = shortNames(courses);
  const fileShown = currentAddress !== "" && looksLikeFile(currentAddress);

  return (
    <div className={["moodle-pane", props.floating ? "floating" : "docked"].join(" ")}>
      <div className="moodle-toolbar" role="toolbar">
        <button type="button" onClick={() => void api.moodleBack().catch((e: unknown) => setStatus(errorText(e)))}>
          Back
        </button>
        <button
          type="button"
          onClick={() => {
            const address = dashboardAddress();
            s.current.currentAddress = address;
            setCurrentAddress(address);
            void api.moodleNav(address).catch((e: unknown) => setStatus(errorText(e)));
          }}
        >
          Dashboard
        </button>
        <button type="button" onClick={() => void api.moodleReload().catch((e: unknown) => setStatus(errorText(e)))}>
          Reload
        </button>
        <label className="moodle-switch">
          <input type="checkbox" checked={customLook} onChange={(e) => toggleLook(e.target.checked)} />
          Custom look
        </label>
        {fileShown ? (
          <button
            type="button"
            onClick={() => {
              setStatus("Adding to the note…");
              const token = crypto.getRandomValues(new Uint32Array(1))[0] + 1;
              asked.current.add(token);
              void runScript(addAddressScript(SITE_ARGS, currentAddress, fileNameOf(currentAddress), token));
            }}
          >
            Add to note
          </button>
        ) : null}
        <button type="button" title="Open this course and expand the current week" onClick={currentWeek}>
          Current week
        </button>
        <select
          aria-label="Enrolled courses"
          value={selectedId !== null && courseById(selectedId) ? String(selectedId) : ""}
          onChange={(e) => {
            const id = Number(e.target.value);
            if (id > 0) chooseCourse(id);
          }}
        >
          <option value="">Course…</option>
          {courses.map((course) => (
            <option key={course.id} value={String(course.id)}>
              {display[String(course.id)] ?? course.fullname}
            </option>
          ))}
        </select>
        <span className="moodle-spacer" />
        {recent.length > 0 ? (
          <button type="button" className="moodle-recent-button" onClick={() => setRecentOpen((o) => !o)}>
            Recent downloads
          </button>
        ) : null}
        {!props.floating && props.onFloat ? (
          <button
            type="button"
            onClick={() => {
              s.current.floatingAway = true;
              props.onFloat?.();
            }}
          >
            Float
          </button>
        ) : null}
        <button type="button" onClick={props.onClose}>
          Close
        </button>
      </div>
      {recentOpen && recent.length > 0 ? (
        <ul className="moodle-recent-list">
          {recent.map((entry) => (
            <li key={entry.key}>
              <span className="moodle-recent-name" title={entry.name}>
                {entry.name}
              </span>
              <span className="moodle-recent-size">{formatSize(entry.size)}</span>
              <button
                type="button"
                onClick={() => {
                  insert(entry);
                  removeRecent(entry.key);
                }}
              >
                Add to note
              </button>
              <button type="button" title="Send it to your Gemini notebook" onClick={() => asSource(entry)}>
                As source
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      <div className="moodle-status" role="status">
        {status}
      </div>
      {lastDownload ? (
        <div className="moodle-banner moodle-download">
          <span>{"Downloaded " + lastDownload.name}</span>
          <button
            type="button"
            onClick={() => {
              insert(lastDownload);
              removeRecent(lastDownload.key);
              setLastDownload(null);
            }}
          >
            Add to note
          </button>
          <button
            type="button"
            onClick={() => {
              asSource(lastDownload);
              setLastDownload(null);
            }}
          >
            Add as source
          </button>
          <button type="button" onClick={() => setLastDownload(null)}>
            Dismiss
          </button>
        </div>
      ) : null}
      {banners.view}
      <div className="moodle-slot" ref={slotRef} />
    </div>
  );
}
