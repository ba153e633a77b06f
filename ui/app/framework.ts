// The desktop host's framework commands as the frame uses them: the main
// window's operations and notifications, the program's version, start at
// sign-in, and the self-updater. They travel over the same bridge as the
// application's commands, under their "plugin:" keys.

import { invokeHost, type Position, type Size, type UpdateOffer } from "./api/host";
import { listen } from "./bridge";

export type { Position, Size, UpdateOffer };

/** The main window, as the frame drives it. Every call fails with the host's text. */
export interface AppWindow {
  hide(): Promise<void>;
  /** Shows the window again (the host hides it before a close request). */
  show(): Promise<void>;
  /** A close request: the host hides the window and sends "window-close-requested". */
  close(): Promise<void>;
  /** Ends the window and with it the program's event loop. */
  destroy(): Promise<void>;
  maximize(): Promise<void>;
  isMaximized(): Promise<boolean>;
  setFullscreen(value: boolean): Promise<void>;
  isFullscreen(): Promise<boolean>;
  /** Physical pixels; the host keeps part of the window on a connected monitor. */
  setPosition(x: number, y: number): Promise<void>;
  setSize(width: number, height: number): Promise<void>;
  outerPosition(): Promise<Position>;
  outerSize(): Promise<Size>;
  innerSize(): Promise<Size>;
  isVisible(): Promise<boolean>;
  scaleFactor(): Promise<number>;
  onMoved(handler: (position: Position) => void): Promise<() => void>;
  onResized(handler: (size: Size) => void): Promise<() => void>;
  /** The window is already hidden when this arrives; the host never closes it itself. */
  onCloseRequested(handler: (payload: null) => void): Promise<() => void>;
}

/** Waits for a host command that answers nothing of use. */
async function done(call: Promise<unknown>): Promise<void> {
  await call;
}

export const appWindow: AppWindow = {
  hide: () => done(invokeHost("plugin:window|hide")),
  show: () => done(invokeHost("plugin:window|show")),
  close: () => done(invokeHost("plugin:window|close")),
  destroy: () => done(invokeHost("plugin:window|destroy")),
  maximize: () => done(invokeHost("plugin:window|maximize")),
  isMaximized: () => invokeHost("plugin:window|is_maximized"),
  setFullscreen: (value) => done(invokeHost("plugin:window|set_fullscreen", { value })),
  isFullscreen: () => invokeHost("plugin:window|is_fullscreen"),
  setPosition: (x, y) => done(invokeHost("plugin:window|set_position", { x, y })),
  setSize: (width, height) => done(invokeHost("plugin:window|set_size", { width, height })),
  outerPosition: () => invokeHost("plugin:window|outer_position"),
  outerSize: () => invokeHost("plugin:window|outer_size"),
  innerSize: () => invokeHost("plugin:window|inner_size"),
  isVisible: () => invokeHost("plugin:window|is_visible"),
  scaleFactor: () => invokeHost("plugin:window|scale_factor"),
  onMoved: (handler) => listen<Position>("window-moved", handler),
  onResized: (handler) => listen<Size>("window-resized", handler),
  onCloseRequested: (handler) => listen<null>("window-close-requested", () => handler(null)),
};

/** The desktop session ends or the program is told to stop: "session-ending" (sessionEnd.ts). */
export function onSessionEnding(handler: (payload: null) => void): Promise<() => void> {
  return listen<null>("session-ending", () => handler(null));
}

export function appVersion(): Promise<string> {
  return invokeHost("plugin:app|version");
}

export const autostart = {
  enable: () => done(invokeHost("plugin:autostart|enable")),
  disable: () => done(invokeHost("plugin:autostart|disable")),
  isEnabled: () => invokeHost("plugin:autostart|is_enabled"),
};

/** The self-updater as the close and update flow needs it. */
export interface Updater {
  /** The offered update, or null when there is none; fails on any trouble. */
  check(timeoutMs: number): Promise<UpdateOffer | null>;
  download(update: UpdateOffer): Promise<void>;
  /** Installs without starting the program again afterwards. */
  install(update: UpdateOffer): Promise<void>;
}

export const UPDATE_CHECK_TIMEOUT_MS = 30000;

/**
 * Fails with `text` when `work` has not settled within `ms`. The host keeps
 * its own limit as well; this one keeps the page from waiting on a host that
 * never answers.
 */
export function withTimeLimit<T>(work: Promise<T>, ms: number, text: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(text), ms);
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

export const updater: Updater = {
  async check(timeoutMs) {
    const offer = await withTimeLimit(
      invokeHost("plugin:updater|check", { timeout: timeoutMs }),
      timeoutMs + 1000,
      "The update check took too long.",
    );
    if (offer === null) return null;
    if (typeof offer !== "object" || typeof offer.version !== "string") throw "The updater's answer could not be read.";
    return offer;
  },
  download: (update) => done(invokeHost("plugin:updater|download", { rid: update.rid })),
  install: (update) => done(invokeHost("plugin:updater|install", { rid: update.rid })),
};
