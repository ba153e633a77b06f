// The desktop host's framework commands as the frame uses them: the main
// window's operations and notifications, the program's version, start at
// sign-in, and the self-updater. They travel over the same bridge as the
// application's commands, under their "plugin:" keys.

import { invoke, listen } from "./bridge";

export interface Position {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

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

async function call<T = null>(key: string, args: Record<string, unknown> = {}): Promise<T> {
  return invoke<T>(key, args);
}

async function done(key: string, args: Record<string, unknown> = {}): Promise<void> {
  await call(key, args);
}

export const appWindow: AppWindow = {
  hide: () => done("plugin:window|hide"),
  show: () => done("plugin:window|show"),
  close: () => done("plugin:window|close"),
  destroy: () => done("plugin:window|destroy"),
  maximize: () => done("plugin:window|maximize"),
  isMaximized: () => call<boolean>("plugin:window|is_maximized"),
  setFullscreen: (value) => done("plugin:window|set_fullscreen", { value }),
  isFullscreen: () => call<boolean>("plugin:window|is_fullscreen"),
  setPosition: (x, y) => done("plugin:window|set_position", { x, y }),
  setSize: (width, height) => done("plugin:window|set_size", { width, height }),
  outerPosition: () => call<Position>("plugin:window|outer_position"),
  outerSize: () => call<Size>("plugin:window|outer_size"),
  innerSize: () => call<Size>("plugin:window|inner_size"),
  isVisible: () => call<boolean>("plugin:window|is_visible"),
  scaleFactor: () => call<number>("plugin:window|scale_factor"),
  onMoved: (handler) => listen<Position>("window-moved", handler),
  onResized: (handler) => listen<Size>("window-resized", handler),
  onCloseRequested: (handler) => listen<null>("window-close-requested", () => handler(null)),
};

export function appVersion(): Promise<string> {
  return call<string>("plugin:app|version");
}

export const autostart = {
  enable: () => done("plugin:autostart|enable"),
  disable: () => done("plugin:autostart|disable"),
  isEnabled: () => call<boolean>("plugin:autostart|is_enabled"),
};

/** An update the server offers; `rid` names it in the later download and install. */
export interface UpdateOffer {
  rid: number;
  version: string;
  body?: string | null;
  date?: string | null;
}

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
      call<UpdateOffer | null>("plugin:updater|check", { timeout: timeoutMs }),
      timeoutMs + 1000,
      "The update check took too long.",
    );
    if (offer === null) return null;
    if (typeof offer !== "object" || typeof offer.version !== "string") throw "The updater's answer could not be read.";
    return offer;
  },
  download: (update) => done("plugin:updater|download", { rid: update.rid }),
  install: (update) => done("plugin:updater|install", { rid: update.rid }),
};
