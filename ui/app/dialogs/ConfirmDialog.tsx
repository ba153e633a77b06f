import { Modal } from "./Modal";

export interface ConfirmState {
  title: string;
  message?: string;
  okLabel?: string;
  danger?: boolean;
  altLabel?: string;
  onAlt?: () => void;
  onOk: () => void;
}

/** Asks before doing something; closing without a choice runs neither action. */
export function ConfirmDialog({ state, onClose }: { state: ConfirmState | null; onClose: () => void }) {
  if (!state) return null;
  const run = (action: () => void) => () => {
    action();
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
          {state.altLabel && state.onAlt ? (
            <button type="button" className="btn" onClick={run(state.onAlt)}>
              {state.altLabel}
            </button>
          ) : null}
          <button type="button" className={state.danger ? "btn danger" : "btn primary"} onClick={run(state.onOk)}>
            {state.okLabel ?? "OK"}
          </button>
        </>
      }
    >
      {state.message ? <p className="muted">{state.message}</p> : null}
    </Modal>
  );
}
