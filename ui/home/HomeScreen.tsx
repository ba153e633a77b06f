// The Home screen: the top bar, the grid of tiles and groups, the Add menu,
// the Detect dialog and the tile and group menus. Every change goes through a
// command and is followed by a fresh set of tiles; failures end in a toast.

import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { api, subscribeBackend, type DetectProgress, type HomeItem, type HomeTile, type RecentNote } from "../app/api";
import { ConfirmDialog, type ConfirmState } from "../app/dialogs/ConfirmDialog";
import { ContextMenu, type MenuEntry } from "../app/dialogs/ContextMenu";
import { PromptDialog, type PromptState } from "../app/dialogs/PromptDialog";
import type { HomeScreenProps, SharedActions } from "../app/screens";
import { strings } from "../app/strings";
import { DetectDialog, detectRows, mergeDetect, type DetectState } from "./DetectDialog";
import { HomeGrid, type GridControl } from "./HomeGrid";
import { openDialog, pickImageBase64 } from "./homeDialogs";
import {
  defaultEnv,
  moveGroup,
  moveTile,
  pairGroups,
  renameGroup,
  replacePath,
  rotateGroup,
  toggleFold,
  ungroup,
  unpairGroup,
  type EditEnv,
} from "./homeEdits";
import { flatTiles, groupKeyOf, type DropTarget, type Zone } from "./homeLayout";
import { groupMenuEntries, tileMenuEntries } from "./homeMenus";
import { rearrange } from "./homeRunner";
import { homeText } from "./homeText";
import "./home.css";
import { SearchIcon } from "../app/icons";
import { openStudyMenuAt, sendWindowEvent } from "../app/windowEvents";

/** Home draws its tiles at this size; the grid shrinks them to fit. */
export const HOME_TILE_SIZE = 240;
export const GEMINI_TRIES = 30;
export const GEMINI_WAIT_MS = 300;

interface MenuState {
  x: number;
  y: number;
  items: readonly MenuEntry[];
}

/** The tool place of the top bar: pieces of other areas stand here (the checklist toggle). */
let toolPlace: ((actions: SharedActions) => ReactNode) | null = null;
export function setHomeToolPlace(render: ((actions: SharedActions) => ReactNode) | null): void {
  toolPlace = render;
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export function HomeScreen(props: HomeScreenProps) {
  const p = useRef(props);
  p.current = props;
  const toast = useCallback((message: string) => p.current.onToast(message), []);

  const [tiles, setTiles] = useState<HomeTile[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [recent, setRecent] = useState<Record<string, RecentNote[]>>({});
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [confirm, setConfirm] = useState<ConfirmState | null>(null);
  const [prompt, setPrompt] = useState<PromptState | null>(null);
  const [detect, setDetect] = useState<DetectState | null>(null);
  const [detectOpen, setDetectOpen] = useState(false);
  const [progress, setProgress] = useState<DetectProgress | null>(null);
  const grid = useRef<GridControl>(null);
  const tilesRef = useRef(tiles);
  tilesRef.current = tiles;
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const reload = useCallback(async () => {
    try {
      const next = await api.getHomeTiles();
      if (alive.current) {
        setTiles(next);
        setLoaded(true);
      }
    } catch (error) {
      if (alive.current) {
        setLoaded(true);
        toast(String(error));
      }
    }
  }, [toast]);

  useEffect(() => {
    void reload();
  }, [props.reloadKey, reload]);

  // The recent notes of the tiles that exist, asked on the next turn and
  // kept only while the tiles are still the same.
  useEffect(() => {
    const paths = flatTiles(tiles)
      .filter((t) => !t.missing)
      .map((t) => t.path);
    if (paths.length === 0) {
      setRecent({});
      return;
    }
    let current = true;
    const timer = setTimeout(() => {
      api.homeRecent(paths).then(
        (answer) => {
          if (current && alive.current) setRecent(answer ?? {});
        },
        () => undefined,
      );
    }, 0);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [tiles]);

  // Progress is heard only while a scan runs.
  const scanning = detect === "scanning" || detect === "scanning-full";
  useEffect(() => {
    if (!scanning) return;
    return subscribeBackend("detect-progress", (payload) => setProgress(payload));
  }, [scanning]);

  const env = useCallback((): EditEnv => {
    const names = new Map(flatTiles(tilesRef.current).map((t) => [t.path, t.name]));
    return defaultEnv((path) => names.get(path));
  }, []);

  const runEdit = useCallback(
    (edit: (items: HomeItem[]) => boolean, moving = false) =>
      rearrange(
        { getHome: api.getHome, saveHome: api.saveHome, reloadTiles: reload, onToast: toast },
        edit,
        moving ? homeText.couldNotMove : homeText.couldNotRearrange,
      ),
    [reload, toast],
  );

  // --- Adding -------------------------------------------------------------

  async function newNotebook() {
    try {
      const [folder] = await openDialog({ title: homeText.whereNotebook, directory: true, multiple: false });
      if (!folder) return;
      setPrompt({
        title: homeText.newNotebookTitle,
        label: homeText.newNotebookLabel,
        initial: homeText.newNotebookInitial,
        okLabel: homeText.create,
        onOk: (value) => {
          const name = value.trim();
          if (!name) return;
          void (async () => {
            try {
              const path = await api.createNotebook(folder, name);
              await reload();
              toast(homeText.notebookCreated);
              p.current.onOpenNotebook(path);
            } catch (error) {
              toast(String(error));
            }
          })();
        },
      });
    } catch (error) {
      toast(String(error));
    }
  }

  async function addFolders() {
    try {
      const paths = await openDialog({ title: homeText.selectFolders, directory: true, multiple: true });
      if (paths.length === 0) return;
      const kinds = await api.classifyPaths(paths);
      const plain = kinds.filter((k) => k.kind === "folder").length;
      const add = async () => {
        try {
          await api.addToHome(paths, true);
          await reload();
          toast(homeText.addedNotebooks(paths.length));
        } catch (error) {
          toast(String(error));
        }
      };
      if (plain === 0) {
        await add();
        return;
      }
      setConfirm({
        title: plain === 1 ? homeText.makeOne : homeText.makeMany(plain),
        message: homeText.makeMessage,
        okLabel: homeText.makeOk,
        onOk: () => void add(),
      });
    } catch (error) {
      toast(String(error));
    }
  }

  async function addNotes() {
    try {
      const paths = await openDialog({
        title: homeText.selectNotes,
        multiple: true,
        filters: [{ name: homeText.notesFilter, extensions: ["note"] }],
      });
      if (paths.length === 0) return;
      await api.addToHome(paths, false);
      await reload();
      toast(homeText.addedNotes(paths.length));
    } catch (error) {
      toast(String(error));
    }
  }

  // --- Detect -------------------------------------------------------------

  async function startDetect() {
    setProgress(null);
    setDetect("scanning");
    setDetectOpen(true);
    try {
      const found = await api.detectNotes();
      if (!alive.current) return;
      setDetect(detectRows(found));
      setDetectOpen(true);
    } catch (error) {
      if (!alive.current) return;
      setDetect(null);
      setDetectOpen(false);
      toast(String(error));
    }
  }

  async function fullScan() {
    const kept = Array.isArray(detect) ? detect : [];
    setProgress(null);
    setDetect("scanning-full");
    try {
      const found = await api.detectNotesFullScan();
      if (!alive.current) return;
      setDetect(mergeDetect(kept, found));
      setDetectOpen(true);
    } catch (error) {
      if (!alive.current) return;
      setDetect(kept);
      toast(String(error));
    }
  }

  async function applyDetect() {
    if (!Array.isArray(detect)) return;
    const add = detect.filter((row) => row.checked);
    const ignore = detect.filter((row) => !row.checked).map((row) => row.path);
    setDetect(null);
    setDetectOpen(false);
    try {
      await api.applyDetect(add, ignore);
      await reload();
      toast(homeText.addedIgnored(add.length, ignore.length));
    } catch (error) {
      toast(String(error));
    }
  }

  function closeDetect() {
    setDetectOpen(false);
    // A closed dialog with results is done; a scan still answers later.
    if (Array.isArray(detect)) setDetect(null);
  }

  // --- Tiles --------------------------------------------------------------

  function openTile(tile: HomeTile) {
    if (tile.missing) toast(homeText.missingTile);
    else if (tile.kind === "notebook") p.current.onOpenNotebook(tile.path);
    else if (tile.kind === "note") p.current.onOpenStandalone(tile.path);
  }

  function openNote(notebookPath: string | null, notePath: string) {
    if (notebookPath) p.current.onOpenNote(notebookPath, notePath);
    else p.current.onOpenStandalone(notePath);
  }

  async function locate(tile: HomeTile) {
    try {
      const picked =
        tile.kind === "notebook"
          ? await openDialog({ title: homeText.locateNotebook, directory: true, multiple: false })
          : await openDialog({
              title: homeText.locateNote,
              multiple: false,
              filters: [{ name: homeText.noteFilter, extensions: ["note"] }],
            });
      if (picked.length !== 1) return;
      const home = await api.getHome();
      replacePath(home.items, tile.path, picked[0]);
      await api.saveHome({ version: 1, items: home.items });
      await reload();
    } catch (error) {
      toast(String(error));
    }
  }

  async function openGemini(url: string) {
    sendWindowEvent("tn:notebook-open");
    for (let i = 0; i < GEMINI_TRIES; i++) {
      await wait(GEMINI_WAIT_MS);
      try {
        await api.gnbGo(url);
        return;
      } catch {
        // The study pane is not ready yet.
      }
    }
    toast(homeText.geminiFailed);
  }

  function tileMenu(tile: HomeTile, x: number, y: number) {
    const items = tileMenuEntries(tile, {
      locate: () => void locate(tile),
      openGemini: (url) => void openGemini(url),
      renameNotebook: () =>
        setPrompt({
          title: homeText.renameNotebook,
          label: homeText.renameNotebookLabel,
          initial: tile.name,
          onOk: (value) => {
            const name = value.trim();
            if (!name || name === tile.name) return;
            api.setNotebookMeta(tile.path, name, null).then(
              () => reload(),
              (error: unknown) => toast(String(error)),
            );
          },
        }),
      changeCover: () =>
        void (async () => {
          try {
            const image = await pickImageBase64();
            if (!image) return;
            await api.setNotebookCover(tile.path, image);
            await reload();
            toast(homeText.coverUpdated);
          } catch (error) {
            toast(String(error));
          }
        })(),
      openMoodle: () => p.current.onOpenCourseMoodle(tile.path, tile.name),
      exportNotebook: () => p.current.onExportNotebook(tile.path),
      changeDescription: () =>
        setPrompt({
          title: homeText.descriptionTitle,
          label: homeText.descriptionLabel,
          initial: tile.description ?? "",
          multiline: true,
          onOk: (value) => {
            api.setNotebookMeta(tile.path, null, value).then(
              () => reload(),
              (error: unknown) => toast(String(error)),
            );
          },
        }),
      renameNote: () =>
        setPrompt({
          title: homeText.renameNote,
          initial: tile.name,
          onOk: (value) => {
            const name = value.trim();
            if (!name) return;
            setTiles((old) => renameTiles(old, tile.path, name));
            api
              .renameNote(tile.path, name)
              .catch((error: unknown) => toast(String(error)))
              .finally(() => void reload());
          },
        }),
      remove: () => {
        api.removeFromHome(tile.path).then(
          () => reload(),
          (error: unknown) => toast(String(error)),
        );
      },
    });
    if (items.length > 0) setMenu({ x, y, items });
  }

  function groupMenu(key: string, x: number, y: number) {
    const group = tilesRef.current.find((t) => t.kind === "group" && groupKeyOf(t) === key);
    if (!group) return;
    const items = groupMenuEntries(tilesRef.current, key, {
      rename: () =>
        setPrompt({
          title: homeText.renameGroup,
          label: homeText.groupNameLabel,
          initial: group.group_name ?? group.name,
          onOk: (value) => void runEdit((items) => renameGroup(items, key, value, env())),
        }),
      toggleFold: () => grid.current?.foldGroup(key),
      pairWith: (other) => void runEdit((items) => pairGroups(items, key, other, env())),
      moveTo: (zone) => {
        grid.current?.recordPositions();
        void runEdit((items) => moveGroup(items, key, zone, null, env()), true);
      },
      rotate: (direction) => {
        grid.current?.recordPositions();
        void runEdit((items) => rotateGroup(items, key, direction, env()));
      },
      unpair: () => void runEdit((items) => unpairGroup(items, key, env())),
      ungroup: () => void runEdit((items) => ungroup(items, key, env())),
    });
    if (items.length > 0) setMenu({ x, y, items });
  }

  function addMenu(anchor: HTMLElement) {
    const box = anchor.getBoundingClientRect();
    setMenu({
      x: box.left,
      y: box.bottom + 4,
      items: [
        { label: homeText.menuNewNotebook, onClick: () => void newNotebook() },
        { label: homeText.menuNewNote, onClick: () => p.current.onBlankNote() },
        "sep",
        { label: homeText.menuAddFolders, onClick: () => void addFolders() },
        { label: homeText.menuAddNotes, onClick: () => void addNotes() },
        "sep",
        { label: homeText.menuDetect, onClick: () => void startDetect() },
      ],
    });
  }

  // The quick tools: ask (the quick-ask field), the calculator and analyze.
  function quickToolsMenu(anchor: HTMLElement) {
    const box = anchor.getBoundingClientRect();
    setMenu({
      x: box.left,
      y: box.bottom + 4,
      items: [
        {
          label: homeText.quickAsk,
          onClick: () => {
            const field = document.querySelector<HTMLInputElement>(".qa-field input");
            if (field) {
              field.focus();
              field.select();
            } else p.current.onQuickAsk();
          },
        },
        { label: homeText.calculator, onClick: () => p.current.onCalc() },
        { label: homeText.analyze, onClick: () => p.current.onAnalyze() },
      ],
    });
  }

  const place = toolPlace?.(props) ?? null;

  return (
    <div className="home-screen" data-loaded={loaded ? "true" : undefined}>
      <header className="home-bar">
        <span className="home-product">{homeText.product}</span>
        <button
          type="button"
          className="btn primary home-new-note"
          title={homeText.newNoteHint}
          data-tour="home-blank"
          onClick={() => p.current.onBlankNote()}
        >
          {homeText.newNote}
        </button>
        <button
          type="button"
          className="btn home-add"
          title={homeText.addHint}
          data-tour="home-add"
          onClick={(e) => addMenu(e.currentTarget)}
        >
          {homeText.add} ▾
        </button>
        <span className="home-bar-spacer" />
        <button
          type="button"
          className="icon-btn home-search"
          title={homeText.searchHint}
          aria-label={homeText.searchLabel}
          onClick={() => p.current.onOpenSearch()}
        >
          <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true">
            <circle cx="7" cy="7" r="4.5" fill="none" stroke="currentColor" strokeWidth="1.6" />
            <path d="M10.5 10.5L14 14" stroke="currentColor" strokeWidth="1.6" />
          </svg>
        </button>
        <span className="home-tools">
          <button
            type="button"
            className="icon-btn home-quick-tools"
            title={homeText.quickTools}
            aria-label={homeText.quickTools}
            aria-haspopup="menu"
            onClick={(e) => quickToolsMenu(e.currentTarget)}
          >
            ✦
          </button>
        </span>
        {place ? <span className="home-tool-place">{place}</span> : null}
        <button
          type="button"
          className="btn home-study"
          title={homeText.studyHint}
          data-tour="home-ask"
          data-study-button=""
          onClick={(e) => openStudyMenuAt(e.currentTarget)}
        >
          ✦ {homeText.study}
        </button>
        <button
          type="button"
          className="icon-btn home-settings"
          title={homeText.settings}
          aria-label={homeText.settings}
          data-tour="home-settings"
          onClick={() => p.current.onOpenSettings()}
        >
          ⚙
        </button>
      </header>

      {tiles.length > 0 ? (
        <>
          <p className="home-hint muted">{strings.homeDragHint}</p>
          <HomeGrid
            ref={grid}
            tiles={tiles}
            baseSize={HOME_TILE_SIZE}
            recent={recent}
            onOpenTile={openTile}
            onOpenNote={openNote}
            onTileMenu={tileMenu}
            onGroupMenu={groupMenu}
            onMoveTile={(path: string, target: DropTarget) => runEdit((items) => moveTile(items, path, target, env()))}
            onMoveGroup={(key: string, zone: Zone, before: string | null) =>
              runEdit((items) => moveGroup(items, key, zone, before, env()), true)
            }
            onToggleFold={(key) => void runEdit((items) => toggleFold(items, key, env()))}
          />
        </>
      ) : loaded ? (
        <div className="home-empty">
          <TileIconLarge />
          <p>{homeText.empty + " " + strings.homeDragHint}</p>
          <div className="home-empty-actions">
            <button type="button" className="btn primary" onClick={() => p.current.onBlankNote()}>
              <span aria-hidden="true">+</span>
              {homeText.emptyNewNote}
            </button>
            <button type="button" className="btn" onClick={() => void newNotebook()}>
              <span aria-hidden="true">▤</span>
              {homeText.emptyNewNotebook}
            </button>
            <button type="button" className="btn" onClick={() => void startDetect()}>
              <SearchIcon />
              {homeText.emptyDetect}
            </button>
          </div>
        </div>
      ) : null}

      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} onClose={() => setMenu(null)} /> : null}
      <ConfirmDialog state={confirm} onClose={() => setConfirm(null)} />
      <PromptDialog state={prompt} onClose={() => setPrompt(null)} />
      {detect !== null && detectOpen ? (
        <DetectDialog
          state={detect}
          progress={progress}
          onToggle={(path) =>
            setDetect((rows) =>
              Array.isArray(rows) ? rows.map((r) => (r.path === path ? { ...r, checked: !r.checked } : r)) : rows,
            )
          }
          onFullScan={() => void fullScan()}
          onApply={() => void applyDetect()}
          onClose={closeDetect}
        />
      ) : null}
    </div>
  );
}

function TileIconLarge() {
  return (
    <svg className="home-empty-icon" width="72" height="72" viewBox="0 0 24 24" aria-hidden="true">
      <path d="M5 3h12a2 2 0 0 1 2 2v16H7a2 2 0 0 1-2-2z" fill="none" stroke="currentColor" strokeWidth="1.2" />
      <path d="M8 3v18M11 8h5M11 11h5" stroke="currentColor" strokeWidth="1.2" />
    </svg>
  );
}

/** The tiles with a new name on every tile of this path, at any depth. */
export function renameTiles(tiles: readonly HomeTile[], path: string, name: string): HomeTile[] {
  return tiles.map((tile) => {
    if (tile.group_items) return { ...tile, group_items: renameTiles(tile.group_items, path, name) };
    return tile.path === path ? { ...tile, name } : tile;
  });
}
