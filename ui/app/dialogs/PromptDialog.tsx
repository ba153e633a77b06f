import { useEffect, useRef, useState } from "react";
import { Modal } from "./Modal";

export interface PromptState {
  title: string;
  label?: string;
  initial?: string;
  multiline?: boolean;
  okLabel?: string;
  onOk: (value: string) => void;
}

/** Asks for one text. */
export function PromptDialog({ state, onClose }: { state: PromptState | null; onClose: () => void }) {
  const [value, setValue] = useState(state?.initial ?? "");
  const field = useRef<HTMLInputElement & HTMLTextAreaElement>(null);

  useEffect(() => {
    if (!state) return;
    setValue(state.initial ?? "");
    // Focus once the dialog is in place; a one-line field gets its text selected.
    const timer = setTimeout(() => {
      field.current?.focus();
      if (!state.multiline) field.current?.select();
    }, 30);
    return () => clearTimeout(timer);
  }, [state]);

  if (!state) return null;
  const accept = () => {
    state.onOk(value);
    onClose();
  };
  return (
    <Modal
      title={state.title}
      onClose={onClose}
      actions={
        <>
          <button type="button" className="btn" onClick={onClose}>
            Cancel
          </button>
          <button type="button" className="btn primary" onClick={accept}>
            {state.okLabel ?? "OK"}
          </button>
        </>
      }
    >
      <label className="prompt-field">
        {state.label ? <span className="prompt-label">{state.label}</span> : null}
        {state.multiline ? (
          <textarea ref={field} rows={4} value={value} onChange={(e) => setValue(e.target.value)} />
        ) : (
          <input
            ref={field}
            type="text"
            value={value}
            onChange={(e) => setValue(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") accept();
            }}
          />
        )}
      </label>
    </Modal>
  );
}
