// Reading the editor's settings: each pen flag on unless exactly false,
// horizontal inversion only when exactly true. A failed read leaves the
// defaults.

import { api } from "../app/api";
import type { EditorSettings } from "./editorTypes";
import { ALL_PEN_FLAGS } from "./input/types";

export const DEFAULT_EDITOR_SETTINGS: EditorSettings = { flags: ALL_PEN_FLAGS, invertHorizontal: false };

export function editorSettingsFrom(s: Record<string, unknown> | null | undefined): EditorSettings {
  if (!s) return DEFAULT_EDITOR_SETTINGS;
  return {
    flags: {
      enabled: s.pen_enabled !== false,
      alwaysDraws: s.pen_always_draws !== false,
      pressure: s.pen_pressure !== false,
      palmRejection: s.palm_rejection !== false,
    },
    invertHorizontal: s.invert_horizontal_scroll === true,
  };
}

export async function readEditorSettings(): Promise<EditorSettings> {
  return editorSettingsFrom((await api.getSettings()) as unknown as Record<string, unknown>);
}
