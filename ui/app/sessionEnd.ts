// The end of the desktop session (logout, shutdown) or a stop from outside:
// the host hides nothing and asks nothing, it sends "session-ending" and
// waits a few seconds. Every part of the page that holds unsaved work makes
// it safe within the given time (a save, or a recovery file the next start
// offers), then the program ends.

export const SESSION_SAVE_LIMIT_MS = 3000;

/** Makes what it holds safe; `limitMs` is how long a save may take. */
export type SessionSecurer = (limitMs: number) => Promise<unknown>;

const securers = new Set<SessionSecurer>();

/** Registers a securer for the session's end; answers its removal. */
export function onSessionEnd(securer: SessionSecurer): () => void {
  securers.add(securer);
  return () => {
    securers.delete(securer);
  };
}

/** Runs every securer at once, then ends the program whatever they answered. */
export async function endSession(exitApp: () => Promise<unknown>, limitMs = SESSION_SAVE_LIMIT_MS): Promise<void> {
  await Promise.all(
    [...securers].map(async (secure) => {
      try {
        await secure(limitMs);
      } catch {
        // one part failing must not keep the others or the exit from running
      }
    }),
  );
  await exitApp().catch(() => undefined);
}
