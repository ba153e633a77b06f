// A question in the confirm dialog as a promise: the button pressed ("ok",
// "alt") or null when the dialog was closed. A second answer is ignored.

import { useCallback, useRef, useState, type ReactNode } from "react";
import { ConfirmDialog, type ConfirmState } from "../app/dialogs/ConfirmDialog";
import type { ConfirmOnce } from "./useNoteSession";

export function useConfirmOnce(): [ConfirmOnce, ReactNode] {
  const [confirm, setConfirm] = useState<ConfirmState | null>(null);
  const closeConfirm = useRef<() => void>(() => undefined);
  const ask: ConfirmOnce = useCallback(
    (state) =>
      new Promise<"ok" | "alt" | null>((resolve) => {
        let done = false;
        const finish = (v: "ok" | "alt" | null) => {
          if (done) return;
          done = true;
          resolve(v);
        };
        setConfirm({ ...state, onOk: () => finish("ok"), onAlt: state.altLabel ? () => finish("alt") : undefined });
        closeConfirm.current = () => finish(null);
      }),
    [],
  );
  const dialog = (
    <ConfirmDialog
      state={confirm}
      onClose={() => {
        setConfirm(null);
        closeConfirm.current();
      }}
    />
  );
  return [ask, dialog];
}
