// Back and Reload of a chat site shown in a pane, the same in every pane.
import { api } from "../app/api";

export function PaneNavButtons({ host }: { host: string }) {
  return (
    <>
      <button
        type="button"
        className="icon-btn"
        title="Back"
        onClick={() => void api.assistantNav(host, "back").catch(() => undefined)}
      >
        ←
      </button>
      <button
        type="button"
        className="icon-btn"
        title="Reload"
        onClick={() => void api.assistantNav(host, "reload").catch(() => undefined)}
      >
        ⟳
      </button>
    </>
  );
}
