// The dialog frame every dialog of the front end uses.

import { useEffect, useRef, type ReactNode } from "react";
import { useCoverNativeViews } from "./coverNativeViews";

export interface ModalProps {
  title?: ReactNode;
  children?: ReactNode;
  actions?: ReactNode;
  onClose: () => void;
  wide?: boolean;
  className?: string;
}

export function Modal({ title, children, actions, onClose, wide, className }: ModalProps) {
  useCoverNativeViews(true);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const classes = ["modal", wide ? "wide" : "", className ?? ""].filter(Boolean).join(" ");
  return (
    <div className="modal-backdrop" onMouseDown={() => close.current()}>
      <div className={classes} role="dialog" aria-modal="true" onMouseDown={(e) => e.stopPropagation()}>
        <div className="modal-head">
          {title ? <h2 className="modal-title">{title}</h2> : <div className="modal-title" />}
          <button
            type="button"
            className="modal-close"
            title="Close (Esc)"
            aria-label="Close"
            onClick={() => close.current()}
          >
            ×
          </button>
        </div>
        <div className="modal-body">{children}</div>
        {actions ? <div className="modal-actions">{actions}</div> : null}
      </div>
    </div>
  );
}
