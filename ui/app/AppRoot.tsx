// The application frame: loads the settings, knows which screen is shown and
// the way back and forward, opens what a launch or a second instance hands
// over, keeps the window's placement and the side panes, routes the
// application keys, and mounts every screen with the callbacks it needs.

import { useCallback, useEffect, useReducer, useRef, useState } from "react";
import {
  api,
  invokeDirect,
  type HomeTile,
  type NewNoteResult,
  type RecoveryEntry,
  type SearchHit,
  type Settings,
  type UpdateNote,
} from "./api";
import { ActivityFeeds } from "./activity/ActivityFeeds";
import { WelcomeTour } from "./tour/WelcomeTour";
import { shouldAnnounce, UpdateCard } from "./close/UpdateCard";
import { useCloseFlow } from "./close/useCloseFlow";
import { Modal } from "./dialogs/Modal";
import { ToastStack } from "./dialogs/ToastStack";
import { useToasts } from "./dialogs/toasts";
import { appWindow } from "./framework";
import { ShortcutsSheet } from "./keys/ShortcutsSheet";
import { RecoveryPrompt } from "./recovery/RecoveryPrompt";
import { HOME, historyReducer, type ViewLocation } from "./root/navigation";
import { keepInAddress, startHistory } from "./root/pageAddress";
import { openArgumentList, openPathRequest } from "./root/openRequests";
import { applyPlacement, placementToApply, PLACEMENT_SAVE_DELAY_MS, readPlacement } from "./root/placement";
import { Mount } from "./root/Mount";
import { themeOf } from "./root/theme";
import { useFullscreen, useAppInput } from "./root/useAppInput";
import { showPdfWhenShown } from "./root/showPdf";
import { useSidePanes } from "./root/useSidePanes";
import { useStudy } from "./root/useStudy";
import type { AppActionId } from "./root/keyRouting";
import {
  registeredStartupTasks,
  setQuickCardSink,
  type QuickCard,
  type QuickPersist,
  type SettingsTab,
} from "./screens";
import { strings } from "./strings";
import { cardsWithLoaded } from "../ask/savedCards";
import { useBackendEvent, useListen } from "./useEvent";
import { sendWindowEvent, useWindowEvent } from "./windowEvents";

const MAX_QUICK_CARDS = 8;
function useMounted(): () => boolean {
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  return useCallback(() => mounted.current, []);
}

export function AppRoot() {
  const alive = useMounted();
  const [settings, setSettings] = useState<Settings | null>(null);
  const [settingsError, setSettingsError] = useState<string | null>(null);
  const [history, dispatch] = useReducer(historyReducer, window.location.hash, startHistory);
  const [homeTiles, setHomeTiles] = useState<readonly HomeTile[]>([]);
  const [homeReload, setHomeReload] = useState(0);
  const [toasts, showToast] = useToasts();
  const [recovery, setRecovery] = useState<readonly RecoveryEntry[]>([]);
  const [announce, setAnnounce] = useState<UpdateNote | null>(null);
  const [settingsTab, setSettingsTab] = useState<SettingsTab | null>(null);
  const [searchOpen, setSearchOpen] = useState(false);
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [calcOpen, setCalcOpen] = useState(false);
  const [captureOpen, setCaptureOpen] = useState(false);
  const [areaCard, setAreaCard] = useState<QuickCard | null>(null);
  const [quickCards, setQuickCards] = useState<readonly QuickCard[]>([]);
  const [moodleFloat, setMoodleFloat] = useState<{ path: string; name: string; keepPage: boolean } | null>(null);
  const [moodleDock, setMoodleDock] = useState<{ path: string; time: number } | null>(null);
  const flushSave = useRef<(() => Promise<void>) | null>(null);
  const quickPersist = useRef<QuickPersist | null>(null);
  const location = history.current;
  const panes = useSidePanes();

  const go = useCallback((to: ViewLocation) => dispatch({ type: "go", to }), []);
  useEffect(() => keepInAddress(location), [location]);

  const refreshHome = useCallback(() => {
    setHomeReload((n) => n + 1);
    api.getHomeTiles().then(
      (tiles) => alive() && setHomeTiles(tiles),
      (error: unknown) => console.warn("home tiles:", error),
    );
  }, [alive]);

  const openLocation = useCallback(
    (to: ViewLocation | null) => {
      if (to && alive()) go(to);
    },
    [alive, go],
  );

  // Start-up, step 1: "open-file" is heard before the pending hand-over is
  // taken, so no request falls between the two.
  useBackendEvent(
    "open-file",
    (args) => {
      if (Array.isArray(args)) void openArgumentList(args, api.classifyPaths).then(openLocation);
    },
    () => {
      invokeDirect("take_pending_open").then(
        (path) => {
          if (path) void openPathRequest(path, api.classifyPaths).then(openLocation);
        },
        () => undefined,
      );
    },
  );

  useBackendEvent("git-big-note", ({ name, mb }) =>
    showToast(name + " is " + mb + " MB. GitHub warns above 50 MB; consider splitting the note."),
  );

  useEffect(() => {
    api.getSettings().then(
      (loaded) => {
        if (!alive()) return;
        document.documentElement.dataset.theme = themeOf(loaded.theme);
        setSettings(loaded);
      },
      (error: unknown) => {
        if (!alive()) return;
        showToast(String(error));
        setSettingsError(String(error));
      },
    );
    api.getHomeTiles().then(
      (tiles) => alive() && setHomeTiles(tiles),
      (error: unknown) => console.warn("home tiles:", error),
    );
    api.listRecovery().then(
      (entries) => alive() && setRecovery(entries),
      (error: unknown) => console.warn("recovery list:", error),
    );
    api.getWindowState().then(
      (state) => {
        if (alive()) void applyPlacement(placementToApply(state), appWindow);
      },
      () => undefined,
    );
    invokeDirect("take_update_announcement").then(
      (note) => alive() && note && setAnnounce(note),
      () => undefined,
    );
    invokeDirect("moodle_warm").catch(() => undefined);
    const stops = registeredStartupTasks().map((task) => task());
    return () => {
      for (const stop of stops) stop?.();
    };
  }, [alive, showToast]);

  // Placement is saved once a move or resize has rested for a moment.
  const fullscreen = useFullscreen(appWindow);
  const saveTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const schedulePlacementSave = useCallback(() => {
    if (saveTimer.current) clearTimeout(saveTimer.current);
    saveTimer.current = setTimeout(() => {
      saveTimer.current = null;
      readPlacement(appWindow)
        .then((state) => api.saveWindowState(state))
        .catch(() => undefined);
    }, PLACEMENT_SAVE_DELAY_MS);
  }, []);
  useEffect(
    () => () => {
      if (saveTimer.current) clearTimeout(saveTimer.current);
    },
    [],
  );
  useListen(appWindow.onMoved, schedulePlacementSave);
  useListen(appWindow.onResized, () => {
    schedulePlacementSave();
    fullscreen.reread();
  });

  useCloseFlow(settings);

  const changeSettings = useCallback((next: Settings) => {
    setSettings(next);
    document.documentElement.dataset.theme = themeOf(next.theme);
  }, []);

  const dismissWelcome = useCallback(() => {
    if (!settings || settings.welcome_dismissed === true) return;
    const next = { ...settings, welcome_dismissed: true };
    setSettings(next);
    api.saveSettings(next).catch((e: unknown) => console.warn("The end of the welcome tour was not saved:", e));
  }, [settings]);

  const calendarEnabled = settings?.calendar_enabled !== false;
  const { closeCalendar, clearHighlight } = panes;
  useEffect(() => {
    if (!calendarEnabled) closeCalendar();
  }, [calendarEnabled, closeCalendar]);

  const toggleAnalyze = useCallback(() => {
    if (captureOpen || areaCard) {
      setCaptureOpen(false);
      setAreaCard(null);
      return;
    }
    clearHighlight();
    setCaptureOpen(true);
  }, [captureOpen, areaCard, clearHighlight]);

  const addQuickCard = useCallback((card: QuickCard) => {
    setQuickCards((cards) => (cards.some((c) => c.id === card.id) ? cards : [...cards, card].slice(-MAX_QUICK_CARDS)));
  }, []);

  useEffect(() => {
    setQuickCardSink(addQuickCard);
    return () => setQuickCardSink(null);
  }, [addQuickCard]);

  const runAction = useCallback(
    (id: AppActionId) => {
      switch (id) {
        case "searchAll":
          setSearchOpen(true);
          return;
        case "ask":
          sendWindowEvent("tn:study-menu");
          return;
        case "quickAsk": {
          const field = document.querySelector<HTMLInputElement>(".qa-field input");
          field?.focus();
          field?.select();
          return;
        }
        case "analyze":
          toggleAnalyze();
          return;
        case "back":
          dispatch({ type: "back" });
          return;
        case "forward":
          dispatch({ type: "forward" });
      }
    },
    [toggleAnalyze],
  );

  useAppInput({
    fullscreen: fullscreen.fullscreen,
    toggleFullscreen: fullscreen.toggle,
    openShortcuts: () => setShortcutsOpen(true),
    runAction,
  });

  useWindowEvent("tessarine-toggle-fullscreen", fullscreen.toggle);

  // The note the notebook shell shows, for a search hit's PDF.
  const shownNote = useRef<string | null>(null);
  useWindowEvent("tn:note-shown", ({ path }) => {
    shownNote.current = path;
  });
  const stopShowPdf = useRef<(() => void) | null>(null);
  useEffect(() => () => stopShowPdf.current?.(), []);

  const openSettings = useCallback((tab: SettingsTab = "general") => setSettingsTab(tab), []);
  const noteShown =
    location.view === "notebook" ? location.notePath : location.view === "standalone" ? location.path : undefined;

  const study = useStudy({
    location,
    homeTiles,
    askOpen: panes.askRequest !== null,
    toggleAsk: panes.toggleAsk,
    openAsk: panes.openAsk,
    setHost: panes.setHost,
    toast: showToast,
    openNote: (notePath, notebookPath) => {
      refreshHome();
      go(notebookPath ? { view: "notebook", path: notebookPath, notePath } : { view: "standalone", path: notePath });
    },
  });

  const onSearchOpen = useCallback(
    (result: SearchHit, query: string) => {
      setSearchOpen(false);
      go(
        result.notebook_path
          ? { view: "notebook", path: result.notebook_path, notePath: result.note_path, find: query }
          : { view: "standalone", path: result.note_path, find: query },
      );
      stopShowPdf.current?.();
      stopShowPdf.current = result.pdf_key
        ? showPdfWhenShown(result.pdf_key, result.note_path, shownNote.current)
        : null;
    },
    [go],
  );

  const openRecovered = useCallback(
    (result: NewNoteResult) => {
      refreshHome();
      go(
        result.notebook
          ? { view: "notebook", path: result.notebook, notePath: result.path }
          : { view: "standalone", path: result.path },
      );
    },
    [go, refreshHome],
  );

  if (!settings) {
    return (
      <div className="empty-state" data-ready={settingsError ? "true" : undefined}>
        <p>{strings.loading}</p>
        {settingsError ? (
          <p className="empty-state-error" role="alert">
            {settingsError}
          </p>
        ) : null}
      </div>
    );
  }

  const shared = {
    onOpenSettings: () => openSettings("general"),
    onQuickAsk: panes.openAsk,
    onCalc: () => setCalcOpen((open) => !open),
    onAnalyze: toggleAnalyze,
  };
  const toHome = () => {
    refreshHome();
    go(HOME);
  };

  return (
    <div className={panes.docked ? "app-frame with-ask" : "app-frame"} data-view={location.view} data-ready="true">
      {location.view === "home" && shouldAnnounce(announce) ? (
        <UpdateCard note={announce} onClose={() => setAnnounce(null)} />
      ) : null}
      {location.view === "home" ? (
        <Mount
          name="home"
          props={{
            ...shared,
            reloadKey: homeReload,
            onToast: showToast,
            onOpenSearch: () => setSearchOpen(true),
            onBlankNote: () => {
              api.createBlankNote().then(
                (path) => {
                  refreshHome();
                  go({ view: "standalone", path });
                },
                (error: unknown) => showToast(String(error)),
              );
            },
            onOpenNotebook: (path) => {
              refreshHome();
              go({ view: "notebook", path });
            },
            onOpenNote: (notebookPath, notePath) => {
              refreshHome();
              go({ view: "notebook", path: notebookPath, notePath });
            },
            onOpenStandalone: (path) => {
              refreshHome();
              go({ view: "standalone", path });
            },
            onExportNotebook: (path) => go({ view: "notebook", path, exportAll: true }),
            onOpenCourseMoodle: (path, name) =>
              setMoodleFloat({ path, name: name.trim() || "Moodle", keepPage: false }),
          }}
        />
      ) : (
        <Mount
          key={location.path}
          name="notebookShell"
          props={{
            ...shared,
            mode: location.view,
            path: location.path,
            settings,
            onSettings: changeSettings,
            homeTiles,
            onToast: showToast,
            activeNotePath: location.view === "notebook" ? location.notePath : undefined,
            initialFind: location.find,
            initialExport: location.view === "notebook" ? location.exportAll : undefined,
            moodleHeld: moodleFloat !== null,
            moodleDock,
            onHome: toHome,
            onSwitch: (path, kind) => go(kind === "note" ? { view: "standalone", path } : { view: "notebook", path }),
            onNoteOpened: (notePath) => dispatch({ type: "replaceNote", notePath, record: false }),
            onNoteUserOpen: (notePath) => dispatch({ type: "replaceNote", notePath, record: true }),
            onFloatMoodle: (name, keepPage) => {
              if (location.view === "notebook") setMoodleFloat({ path: location.path, name, keepPage });
            },
            onRegisterSave: (save) => {
              flushSave.current = save;
            },
            onRegisterQuickPersist: (persist) => {
              quickPersist.current = persist;
            },
            // Saved records are restored by the cards themselves before they show.
            onQuickCardsLoaded: (notePath, records) =>
              setQuickCards((open) => cardsWithLoaded(open, notePath, records, MAX_QUICK_CARDS)),
          }}
        />
      )}
      {quickCards.length > 0 ? (
        <Mount
          name="quickCards"
          props={{
            cards: quickCards,
            notePath: noteShown,
            onCloseCard: (id) => setQuickCards((cards) => cards.filter((c) => c.id !== id)),
            onContinueInPane: (card, request) => {
              setQuickCards((cards) => cards.filter((c) => c.id !== card.id));
              panes.openAsk(request);
            },
            onChangeArea: (card) => setAreaCard(card),
            onPersist: (id, record) => quickPersist.current?.(id, record),
          }}
        />
      ) : null}
      {captureOpen ? (
        <Mount
          name="captureOverlay"
          props={{
            onCaptured: (card) => {
              setCaptureOpen(false);
              addQuickCard(card);
            },
            onClose: () => setCaptureOpen(false),
          }}
        />
      ) : null}
      {areaCard ? (
        <Mount
          name="areaSelectOverlay"
          props={{
            card: areaCard,
            onSelected: (card) => {
              setAreaCard(null);
              setQuickCards((cards) => cards.map((c) => (c.id === card.id ? card : c)));
            },
            onClose: () => setAreaCard(null),
          }}
        />
      ) : null}
      {panes.askRequest ? (
        <Mount
          key={panes.askRequest.id}
          name="askPane"
          props={{
            request: panes.askRequest,
            width: panes.widths.ask,
            onWidth: (width, persist) => panes.setWidth("ask", width, persist),
            onHost: panes.setHost,
            onClose: panes.closeAsk,
            flushSave: () => flushSave.current?.() ?? Promise.resolve(),
          }}
        />
      ) : null}
      {panes.calendar.open && !panes.askRequest ? (
        <Mount
          name="calendarPanel"
          props={{
            width: panes.widths.calendar,
            floating: panes.calendar.floating,
            onFloating: (floating) => panes.setFloating("calendar", floating),
            onWidth: (width, persist) => panes.setWidth("calendar", width, persist),
            onClose: panes.closeCalendar,
          }}
        />
      ) : null}
      {panes.notebook.open && !panes.askRequest ? (
        <Mount
          name="notebookPanel"
          props={{
            width: panes.widths.notebook,
            floating: panes.notebook.floating,
            onFloating: (floating) => panes.setFloating("notebook", floating),
            onWidth: (width, persist) => panes.setWidth("notebook", width, persist),
            onClose: panes.closeNotebook,
          }}
        />
      ) : null}
      <RecoveryPrompt
        entries={recovery}
        onDrop={(key) => setRecovery((entries) => entries.filter((e) => e.key !== key))}
        onDismiss={() => setRecovery([])}
        recoverNote={api.recoverNote}
        discardRecovery={api.discardRecovery}
        onToast={showToast}
        onOpenRecovered={openRecovered}
      />
      {searchOpen ? (
        <Mount name="searchEverywhere" props={{ onOpen: onSearchOpen, onClose: () => setSearchOpen(false) }} />
      ) : null}
      {shortcutsOpen ? (
        <Modal title={strings.shortcutsTitle} wide onClose={() => setShortcutsOpen(false)}>
          <p className="muted">{strings.shortcutsHint}</p>
          <ShortcutsSheet />
        </Modal>
      ) : null}
      {calcOpen ? <Mount name="calculator" props={{ onClose: () => setCalcOpen(false) }} /> : null}
      {settingsTab ? (
        <Mount
          name="settingsDialog"
          props={{
            settings,
            firstTab: settingsTab,
            onChange: changeSettings,
            onToast: showToast,
            onStudyHome: () => {
              setSettingsTab(null);
              toHome();
            },
            onClose: () => setSettingsTab(null),
          }}
        />
      ) : null}
      <Mount name="feedbackCorner" props={{ showButton: location.view === "home", onToast: showToast }} />
      <Mount
        name="syncIndicator"
        props={{
          onOpenSettings: () => openSettings("files"),
          onOpenNote: (path) => void openPathRequest(path, api.classifyPaths).then(openLocation),
        }}
      />
      {moodleFloat ? (
        <Mount
          key={moodleFloat.path}
          name="floatingMoodle"
          props={{
            notebookPath: moodleFloat.path,
            name: moodleFloat.name,
            keepPage: moodleFloat.keepPage,
            onClose: () => setMoodleFloat(null),
            onToast: showToast,
            onDock: () => {
              const path = moodleFloat.path;
              setMoodleFloat(null);
              setMoodleDock({ path, time: Date.now() });
              go({ view: "notebook", path });
            },
          }}
        />
      ) : null}
      {study}
      <ActivityFeeds />
      {settings.welcome_dismissed !== true ? <WelcomeTour onDone={dismissWelcome} /> : null}
      <ToastStack toasts={toasts} />
    </div>
  );
}
