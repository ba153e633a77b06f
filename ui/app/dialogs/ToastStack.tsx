import type { Toast } from "./toasts";

/** Toasts, oldest first, newest at the bottom; above every dialog. */
export function ToastStack({ toasts }: { toasts: readonly Toast[] }) {
  return (
    <div className="toast-stack" aria-live="polite">
      {toasts.map((t) => (
        <div key={t.id} className="toast" title={t.message}>
          {t.message}
        </div>
      ))}
    </div>
  );
}
