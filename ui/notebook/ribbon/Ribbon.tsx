// The notebook shell's tool row: the tabs File, Edit, Draw and View, and one
// section per open tab in that order.

import { EditRibbon } from "../../editor/ribbon/EditRibbon";
import { strings } from "../../app/strings";
import { MediaMenu } from "../media/MediaMenu";
import { ToolButtons, ToolOptions } from "./drawControls";
import { FileRow, saveSetting } from "./FileRow";
import { newFold, paperOf, withFold, withPaper, PAPERS, type Paper } from "./noteChanges";
import type { RibbonProps } from "./ribbonTypes";
import { orderedTabs, tabTitle, TABS } from "./tabs";
import { sendWindowEvent } from "../../app/windowEvents";

const keep = (e: React.PointerEvent | React.MouseEvent) => e.preventDefault();

export function addFold(p: Pick<RibbonProps, "note" | "readOnly" | "snapshot" | "update" | "view">): void {
  if (!p.note || p.readOnly) return;
  const fold = newFold(p.note, p.view()?.center() ?? null);
  p.snapshot("fold");
  p.update((n) => withFold(n, fold));
}

function FoldButton(p: RibbonProps) {
  return (
    <button
      type="button"
      className="rb-btn"
      data-command="fold"
      title="Collapsible note — draw and type inside it"
      disabled={!p.note || p.readOnly}
      onPointerDown={keep}
      onMouseDown={keep}
      onClick={() => addFold(p)}
    >
      ▤ Fold
    </button>
  );
}

function EditRow(p: RibbonProps) {
  // A fieldset disables every control of the row at once while no note is open.
  return (
    <fieldset
      className="rb-section rb-fieldset"
      data-tab="Edit"
      role="toolbar"
      aria-label="Edit"
      disabled={!p.note}
      title={p.note ? undefined : strings.openNoteFirst}
    >
      <button
        type="button"
        className="rb-btn"
        data-command="undo"
        title="Undo (Ctrl+Z)"
        onPointerDown={keep}
        onMouseDown={keep}
        onClick={p.onUndo}
      >
        ↶
      </button>
      <button
        type="button"
        className="rb-btn"
        data-command="redo"
        title="Redo (Ctrl+Y)"
        onPointerDown={keep}
        onMouseDown={keep}
        onClick={p.onRedo}
      >
        ↷
      </button>
      <EditRibbon
        snapshot={p.snapshot}
        onToast={p.toast}
        markedId={p.markedId}
        onUpdate={p.update}
        center={() => p.view()?.center() ?? null}
      />
      <FoldButton {...p} />
      <MediaMenu actions={p.media} disabled={!p.note || p.readOnly} />
    </fieldset>
  );
}

function DrawRow(p: RibbonProps) {
  return (
    <div className="rb-section" data-tab="Draw" role="toolbar" aria-label="Draw">
      <ToolButtons {...p} />
      <ToolOptions {...p} />
      <FoldButton {...p} />
    </div>
  );
}

const THEMES = [
  { value: "bright", text: "Bright", title: "Bright theme" },
  { value: "mix", text: "Mix", title: "Dark interface, bright page" },
  { value: "dark", text: "Dark", title: "Dark theme" },
] as const;

function ViewRow(p: RibbonProps) {
  const paper = paperOf(p.note);
  const setPaper = (next: Paper) => {
    if (!p.note || p.readOnly || next === paper) return;
    p.snapshot("paper");
    p.update((n) => withPaper(n, next));
  };
  // Any other stored value shows as the bright theme, as the frame applies it.
  const theme = p.settings.theme === "dark" || p.settings.theme === "mix" ? p.settings.theme : "bright";
  return (
    <div className="rb-section" data-tab="View" role="toolbar" aria-label="View">
      <span className="rb-group">
        <span className="rb-label">Theme</span>
        {THEMES.map((t) => (
          <button
            key={t.value}
            type="button"
            className={`rb-btn${theme === t.value ? " on" : ""}`}
            title={t.title}
            aria-pressed={theme === t.value}
            onClick={() => {
              document.documentElement.dataset.theme = t.value;
              saveSetting(p, { theme: t.value });
            }}
          >
            {t.text}
          </button>
        ))}
      </span>
      <span className="rb-group" title="Background of this note (not printed)">
        <span className="rb-label">Paper</span>
        {PAPERS.map((v) => (
          <button
            key={v}
            type="button"
            className={`rb-btn${paper === v ? " on" : ""}`}
            data-paper={v}
            title="Background of this note (not printed)"
            aria-pressed={paper === v}
            disabled={!p.note || p.readOnly}
            onClick={() => setPaper(v)}
          >
            {v[0].toUpperCase() + v.slice(1)}
          </button>
        ))}
      </span>
      <button
        type="button"
        className="rb-btn"
        title={strings.fullscreen}
        onClick={() => sendWindowEvent("tessarine-toggle-fullscreen")}
      >
        Full screen
      </button>
    </div>
  );
}

export function RibbonTabs({ state }: Pick<RibbonProps, "state">) {
  return (
    <div className="rb-tabs" role="tablist">
      {TABS.map((t) => (
        <button
          key={t}
          type="button"
          role="tab"
          className={`rb-tab${state.tabs.has(t) ? " on" : ""}`}
          aria-selected={state.tabs.has(t)}
          title={tabTitle(t)}
          data-tab={t}
          onClick={(e) => state.clickTab(t, e.ctrlKey || e.metaKey)}
        >
          {t}
        </button>
      ))}
    </div>
  );
}

export function Ribbon(p: RibbonProps) {
  const rows = { File: FileRow, Edit: EditRow, Draw: DrawRow, View: ViewRow };
  return (
    <div className="ribbon">
      <RibbonTabs state={p.state} />
      <div className="rb-row">
        {orderedTabs(p.state.tabs).map((t) => {
          const Row = rows[t];
          return <Row key={t} {...p} />;
        })}
      </div>
    </div>
  );
}
