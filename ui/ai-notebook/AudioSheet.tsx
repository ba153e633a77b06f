// The "Audio Overview options" sheet: the page's option groups, the focus
// box, Make, and the overviews made before.

import { useState } from "react";
import { api } from "../app/api";
import { rememberChoice } from "./podcasts";
import type { AudioSheetData, OptionGroup } from "./audio";

export const NO_OPTIONS = "The page didn't list its options, so Make uses the settings already on the page.";

interface Props {
  data: AudioSheetData;
  busy: boolean;
  onError: (error: unknown) => void;
  onMake: (words: string) => void;
  onChoose: (title: string) => void;
  onClose: () => void;
}

export function AudioSheet({ data, busy, onError, onMake, onChoose, onClose }: Props) {
  const [groups, setGroups] = useState<OptionGroup[] | null>(data.groups);
  const [menu, setMenu] = useState<{ index: number; choices: { k: number; label: string }[] } | null>(null);
  const [focus, setFocus] = useState("");

  const replace = (g: OptionGroup) =>
    setGroups((all) => (all ? all.map((x) => (x.index === g.index && x.kind === g.kind ? g : x)) : all));

  const press = async (g: OptionGroup, k: number, label: string) => {
    try {
      await api.gnbAudioSet(g.kind, g.index, k);
      rememberChoice(g.label, label);
      replace({ ...g, items: g.items.map((i) => ({ ...i, checked: i.k === k })) });
    } catch (error) {
      onError(error);
    }
  };
  const openMenu = async (g: OptionGroup) => {
    try {
      setMenu({ index: g.index, choices: await api.gnbAudioMenu(g.index) });
    } catch (error) {
      onError(error);
    }
  };
  const pick = async (g: OptionGroup, k: number, label: string) => {
    try {
      await api.gnbAudioPick(k);
      rememberChoice(g.label, label);
      replace({ ...g, value: label });
      setMenu(null);
    } catch (error) {
      onError(error);
    }
  };
  const doMake = () => {
    const words = focus;
    setFocus("");
    onMake(words);
  };

  return (
    <section className="gnb-sheet" aria-label="Audio Overview options">
      <h3>Audio Overview options</h3>
      {groups === null ? <p>{NO_OPTIONS}</p> : null}
      {(groups ?? []).map((g) => (
        <div className="gnb-group" key={`${g.kind}-${g.index}`}>
          <span className="gnb-group-label">{g.label}</span>
          {g.kind === "dropdown" ? (
            <>
              <button type="button" className="btn" onClick={() => void openMenu(g)}>
                {g.value || "Choose"}
              </button>
              {menu?.index === g.index
                ? menu.choices.map((c) => (
                    <button type="button" className="btn" key={c.k} onClick={() => void pick(g, c.k, c.label)}>
                      {c.label}
                    </button>
                  ))
                : null}
            </>
          ) : (
            g.items.map((i) => (
              <button
                type="button"
                key={i.k}
                className={i.checked ? "btn on" : "btn"}
                aria-pressed={i.checked}
                onClick={() => void press(g, i.k, i.label)}
              >
                {i.label}
              </button>
            ))
          )}
        </div>
      ))}
      <input
        className="gnb-words"
        value={focus}
        placeholder="What should it focus on? (optional)"
        onChange={(e) => setFocus(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") doMake();
        }}
      />
      <div className="gnb-sheet-actions">
        <button type="button" className="btn" disabled={busy} onClick={doMake}>
          Make
        </button>
        <button type="button" className="btn" onClick={onClose}>
          Cancel
        </button>
      </div>
      {data.ready.length > 0 ? (
        <div className="gnb-group">
          <span className="gnb-group-label">Already made</span>
          {data.ready.map((t) => (
            <button
              type="button"
              className="btn"
              key={t}
              disabled={busy}
              title="Download this overview into the open note"
              onClick={() => onChoose(t)}
            >
              {t}
            </button>
          ))}
        </div>
      ) : null}
    </section>
  );
}
