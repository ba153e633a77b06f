// Updates are fetched in the background, so that closing the window can
// install one without waiting on the network. A finished check that found
// nothing stays pending: later fetches reuse its answer instead of asking again.

import { UPDATE_CHECK_TIMEOUT_MS, type UpdateOffer, type Updater } from "../framework";

export interface UpdateFlowDeps {
  updater: () => Promise<Updater>;
  setUpdateReady(ready: boolean): Promise<unknown>;
  installOnClose(): boolean;
}

export interface UpdateFlow {
  prefetchUpdate(): Promise<UpdateOffer | null>;
  /** The downloaded update, if any. */
  downloaded(): UpdateOffer | null;
  /** The running or finished check, if any. */
  pending(): Promise<UpdateOffer | null> | null;
  forgetPending(): void;
  forgetDownloaded(): void;
}

export function createUpdateFlow(deps: UpdateFlowDeps): UpdateFlow {
  let downloaded: UpdateOffer | null = null;
  let pending: Promise<UpdateOffer | null> | null = null;

  async function check(): Promise<UpdateOffer | null> {
    try {
      const updater = await deps.updater();
      const offer = await updater.check(UPDATE_CHECK_TIMEOUT_MS);
      if (!offer) return null;
      await deps.setUpdateReady(true).catch(() => undefined);
      await updater.download(offer);
      downloaded = offer;
      return offer;
    } catch {
      pending = null;
      await deps.setUpdateReady(false).catch(() => undefined);
      return null;
    }
  }

  return {
    prefetchUpdate() {
      if (!deps.installOnClose()) return Promise.resolve(null);
      if (downloaded) return Promise.resolve(downloaded);
      if (pending) return pending;
      const started = check();
      pending = started;
      return started;
    },
    downloaded: () => downloaded,
    pending: () => pending,
    forgetPending() {
      pending = null;
    },
    forgetDownloaded() {
      downloaded = null;
    },
  };
}
