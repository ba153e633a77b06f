// The method table of `api`: one entry per command the screens call, in the
// object's order. Each entry names the command, the argument keys in
// parameter order, and (as a type only) the method's parameters and answer.
// Method names are not written here: they follow from the command name.

import type {
  AreaRenderResult,
  AttachResult,
  Bounds,
  Camera,
  ChatStatus,
  DetectedItem,
  ExportArgs,
  ExportMergedArgs,
  GifResult,
  GitRemoteCheck,
  GitSyncStatus,
  GnbAudioOptions,
  GnbLink,
  GnbMenuChoice,
  GnbRemembered,
  GnbReplyProgress,
  GnbSibling,
  GnbState,
  GnbUploadResult,
  GoogleStatus,
  HomeState,
  HomeTile,
  ImportResult,
  Json,
  JsonObject,
  MediaSource,
  NewNoteResult,
  NoteCreated,
  NotebookUiState,
  NotebookView,
  NotePayload,
  NoteSummary,
  PathKind,
  PdfPageBox,
  PresetInfo,
  PresetResult,
  RecentNote,
  RecoveryEntry,
  RenderAreaArgs,
  SearchHit,
  Separators,
  Settings,
  StoredMedia,
  TotpCode,
  UpdateNote,
  WindowState,
} from "./records";

/**
 * One argument of a command. A plain key is sent as the caller gave it. A key
 * with `fill` is sent with that value when the caller leaves the argument out
 * (undefined); `null` is how an optional argument says "absent".
 */
export type ParamSpec = string | { readonly key: string; readonly fill: Json };

type AnyFn = (...args: never[]) => unknown;

/** One entry: the argument keys at run time, the signature as a type. */
export interface MethodEntry<F extends AnyFn = AnyFn> {
  readonly params: readonly ParamSpec[];
  /** Never set; carries the signature for the `Api` type. */
  readonly signature?: F;
}

/** A spec for every parameter of F, no more and no fewer. */
type SpecsOf<P extends readonly unknown[]> = { [I in keyof P]: ParamSpec };
type SpecsFor<F extends AnyFn> = SpecsOf<Required<Parameters<F>>>;

function def<F extends AnyFn>(...params: SpecsFor<F>): MethodEntry<F> {
  return { params: params as readonly ParamSpec[] };
}

/** An optional argument: sent as null when left out. */
function opt(key: string): ParamSpec {
  return { key, fill: null };
}

/** An argument with a default that is sent when left out. */
function dflt(key: string, fill: Json): ParamSpec {
  return { key, fill };
}

export const methodTable = {
  // Notebook view, settings and sync.
  set_notebook_view: def<(path: string, note: string, cam: Camera) => null>("path", "note", "cam"),
  get_settings: def<() => Settings>(),
  save_settings: def<(settings: Settings) => null>("settings"),
  git_sync_status: def<() => GitSyncStatus>(),
  git_sync_note_opened: def<(path: string) => null>("path"),
  git_sync_note_closed: def<(path: string) => null>("path"),
  git_sync_on_exit: def<() => GitSyncStatus>(),
  git_sync_run: def<() => GitSyncStatus>(),
  git_sync_undo_big: def<() => GitSyncStatus>(),
  checklist_load: def<() => string>(),
  checklist_save: def<(json: string) => null>("json"),
  git_sync_check: def<(folder: string) => GitRemoteCheck>("folder"),
  git_sync_resolve: def<(path: string, keep: "mine" | "theirs") => GitSyncStatus>("path", "keep"),
  git_sync_incoming_version: def<(path: string) => string>("path"),
  git_sync_damaged: def<() => string[]>(),
  git_sync_restore_synced: def<(path: string) => string>("path"),

  // Feedback, uninstall and import.
  feedback_send: def<(body: string) => Json>("body"),
  feedback_details: def<() => string>(),
  feedback_reply: def<(threadId: string, body: string) => Json>("threadId", "body"),
  feedback_list: def<() => Json>(),
  feedback_seen: def<(threadId: string) => null>("threadId"),
  uninstall_app: def<(wipe: boolean) => "uninstaller" | "portable">("wipe"),
  import_markdown: def<(src: string, destDir: string) => ImportResult>("src", "destDir"),

  // Home and detection.
  get_home_tiles: def<() => HomeTile[]>(),
  get_home: def<() => HomeState>(),
  save_home: def<(home: HomeState) => null>("home"),
  add_to_home: def<(paths: string[], makeNotebook?: boolean) => HomeState>("paths", dflt("makeNotebook", true)),
  remove_from_home: def<(path: string) => HomeState>("path"),
  home_recent: def<(paths: string[]) => Record<string, RecentNote[]>>("paths"),
  detect_notes: def<() => DetectedItem[]>(),
  detect_notes_full_scan: def<() => DetectedItem[]>(),
  apply_detect: def<(add: DetectedItem[], ignore: string[]) => HomeState>("add", "ignore"),

  // Notebooks and notes.
  open_notebook: def<(path: string) => NotebookView>("path"),
  create_note: def<(notebookPath: string) => NoteSummary>("notebookPath"),
  rename_note: def<(path: string, newTitle: string) => string>("path", "newTitle"),
  delete_note: def<(path: string) => null>("path"),
  load_note: def<(path: string) => NotePayload>("path"),
  save_note_info: def<(payload: NotePayload) => NoteCreated>("payload"),
  add_today_title: def<(path: string, format?: string | null) => string>("path", opt("format")),
  set_notebook_meta: def<(path: string, name?: string | null, description?: string | null) => null>(
    "path",
    opt("name"),
    opt("description"),
  ),
  set_notebook_cover: def<(path: string, imageB64: string) => null>("path", "imageB64"),
  save_separators: def<(path: string, separators: Separators) => null>("path", "separators"),

  // Export and search.
  compute_pdf_pages: def<(notePath: string) => PdfPageBox[]>("notePath"),
  export_note: def<(args: ExportArgs) => null>("args"),
  export_notes_merged: def<(args: ExportMergedArgs) => null>("args"),
  cancel_export: def<() => null>(),
  prepare_pdf_export: def<() => null>(),
  paths_exist: def<(paths: string[]) => string[]>("paths"),
  search_global: def<(query: string) => SearchHit[]>("query"),

  // Notebook folders, UI state and window.
  create_notebook: def<(parent: string, name: string) => string>("parent", "name"),
  get_notebook_ui: def<(path: string) => NotebookUiState>("path"),
  set_notebook_ui: def<(path: string, nbUi: NotebookUiState) => null>("path", "nbUi"),
  get_window_state: def<() => WindowState>(),
  save_window_state: def<(window: WindowState) => null>("window"),

  // Recovery.
  write_recovery: def<(notePath: string, payload: NotePayload) => null>("notePath", "payload"),
  clear_recovery: def<(notePath: string) => null>("notePath"),
  list_recovery: def<() => RecoveryEntry[]>(),
  recover_note: def<(key: string) => NewNoteResult>("key"),
  discard_recovery: def<(key: string) => null>("key"),

  // Paths and files.
  classify_paths: def<(paths: string[]) => PathKind[]>("paths"),
  create_blank_note: def<() => string>(),
  reveal_path: def<(path: string) => null>("path"),
  open_exported: def<(path: string) => null>("path"),
  write_summary_pdf: def<(title: string, body: string, dest: string) => null>("title", "body", "dest"),

  // Chat assistant panes.
  assistant_show: def<(host: string, x: number, y: number, w: number, h: number) => boolean>(
    "host",
    "x",
    "y",
    "w",
    "h",
  ),
  assistant_bounds: def<(host: string, x: number, y: number, w: number, h: number) => null>("host", "x", "y", "w", "h"),
  assistant_hide: def<() => null>(),
  assistant_nav: def<(host: string, action: string) => null>("host", "action"),
  assistant_attach: def<(host: string, notePaths: string[], text: string, send?: boolean) => AttachResult>(
    "host",
    "notePaths",
    "text",
    dflt("send", false),
  ),
  assistant_open: def<(host: string, url: string) => null>("host", "url"),
  assistant_selection: def<(host: string) => string>("host"),
  assistant_focus: def<(host: string) => null>("host"),

  // The Google sign-in page.
  google_show: def<(x: number, y: number, w: number, h: number) => null>("x", "y", "w", "h"),
  google_capture: def<() => string>(),
  google_hide: def<() => null>(),
  google_forget: def<() => string>(),
  google_status: def<() => GoogleStatus>(),

  // Files in notes. `media_put` takes raw bytes: see `putMedia`.
  media_import: def<(path: string) => StoredMedia>("path"),
  media_open: def<(key: string, name: string) => { how?: string } | null>("key", "name"),
  media_save_as: def<(key: string, dest: string) => null>("key", "dest"),
  clipboard_image: def<() => StoredMedia | null>(),

  // GIF search.
  gif_search: def<(query: string) => GifResult[]>("query"),
  gif_fetch: def<(url: string) => StoredMedia>("url"),

  // AI notebook.
  gnb_state: def<() => GnbState>(),
  gnb_add_notes: def<(notePaths: string[]) => GnbUploadResult>("notePaths"),
  gnb_add_media: def<(items: MediaSource[]) => GnbUploadResult>("items"),
  gnb_added: def<(keys: string[]) => string[]>("keys"),
  gnb_cancel: def<() => null>(),
  gnb_ask: def<(text: string) => null>("text"),
  gnb_reply: def<() => GnbReplyProgress>(),
  gnb_last_answer: def<() => string>(),
  // `also` and `account` may be left out: the backend reads them as absent.
  gnb_remember: def<(notePath: string, also?: boolean) => GnbRemembered>("notePath", "also"),
  gnb_linked: def<(notePath: string) => GnbLink>("notePath"),
  gnb_open_linked: def<(notePath: string, account?: string | null) => null>("notePath", "account"),
  gnb_sync: def<(notePath: string) => boolean>("notePath"),
  gnb_log: def<(line: string) => string>("line"),
  gnb_sibling: def<(notePath: string) => GnbSibling | null>("notePath"),
  gnb_listen: def<(focus: string) => null>("focus"),
  gnb_audio_titles: def<() => string[]>(),
  gnb_audio_ready: def<() => string[]>(),
  gnb_podcast_ready: def<(known: string[]) => string | null>("known"),
  gnb_podcast_download: def<(title: string) => null>("title"),
  gnb_audio_options: def<() => GnbAudioOptions>(),
  gnb_audio_set: def<(kind: string, index: number, k: number) => null>("kind", "index", "k"),
  gnb_audio_menu: def<(index: number) => GnbMenuChoice[]>("index"),
  gnb_audio_pick: def<(k: number) => null>("k"),
  gnb_audio_generate: def<(focus: string) => null>("focus"),
  gnb_show_source: def<() => string>(),
  gnb_go: def<(url: string) => null>("url"),
  // Offered by the API; no screen calls them.
  gnb_account: def<() => string | null>(),
  gnb_set_account: def<(account: string) => null>("account"),
  gnb_goto_list: def<(account?: string | null) => null>("account"),
  gnb_audio_choose: def<(index: number, k: number) => null>("index", "k"),

  // Quick ask and capture. The key `private` cannot be a parameter name in
  // strict code, hence `isPrivate`.
  quick_ask: def<
    (
      id: number,
      host: string,
      text: string,
      fresh: boolean,
      isPrivate: boolean,
      notePaths?: string[],
      filePaths?: string[],
      resume?: string | null,
      prefs?: string | null,
    ) => null
  >(
    "id",
    "host",
    "text",
    "fresh",
    "private",
    dflt("notePaths", []),
    dflt("filePaths", []),
    opt("resume"),
    opt("prefs"),
  ),
  chat_model: def<(host: string, action: string, group?: string | null, label?: string | null) => JsonObject>(
    "host",
    "action",
    opt("group"),
    opt("label"),
  ),
  quick_stop: def<() => null>(),
  quick_release: def<() => null>(),
  chat_status: def<(host: string) => ChatStatus>("host"),
  stage_analyze_png: def<(pngB64: string) => string>("pngB64"),
  render_note_area: def<(args: RenderAreaArgs) => AreaRenderResult>("args"),
  capture_screen_region: def<(x: number, y: number, width: number, height: number) => string>(
    "x",
    "y",
    "width",
    "height",
  ),
  capture_view_region: def<(x: number, y: number, width: number, height: number, scale: number) => string>(
    "x",
    "y",
    "width",
    "height",
    "scale",
  ),

  // Settings screen: Moodle sign-in state, the file type, update notes; and
  // whether a notebook looks like a course.
  moodle_suggest: def<(path: string) => boolean>("path"),
  moodle_login_saved: def<() => boolean>(),
  moodle_totp_saved: def<() => boolean>(),
  moodle_clear_login: def<() => null>(),
  moodle_clear_totp: def<() => null>(),

  // The Moodle browser: its notebook's course, the native pane, its scripts,
  // the sign-in and two-factor banners.
  get_notebook_moodle: def<(path: string) => number | null>("path"),
  set_notebook_moodle: def<(path: string, courseId: number | null) => null>("path", "courseId"),
  moodle_show: def<(url: string, bounds: Bounds) => boolean>("url", "bounds"),
  moodle_bounds: def<(bounds: Bounds) => null>("bounds"),
  moodle_hide: def<() => null>(),
  moodle_nav: def<(url: string) => null>("url"),
  moodle_open_external: def<(url: string) => null>("url"),
  moodle_back: def<() => null>(),
  moodle_reload: def<() => null>(),
  moodle_eval: def<(script: string) => null>("script"),
  moodle_login_rejected: def<() => boolean>(),
  moodle_submit_otp: def<(code: string) => null>("code"),
  moodle_totp_setup: def<(on: boolean) => null>("on"),
  moodle_save_totp: def<(secret: string) => null>("secret"),
  moodle_totp_code: def<() => TotpCode>(),
  moodle_totp_fill: def<() => null>(),
  moodle_update_password: def<(password: string) => null>("password"),
  moodle_save_login: def<() => null>(),
  moodle_decline_login: def<() => null>(),
  register_file_association: def<() => null>(),
  update_note_history: def<() => UpdateNote[]>(),

  // Study presets.
  study_preset_info: def<(presetId: string) => PresetInfo>("presetId"),
  create_study_preset: def<(presetId: string, root: string, createFolders: boolean) => PresetResult>(
    "presetId",
    "root",
    "createFolders",
  ),
} satisfies Record<string, MethodEntry>;

export type ApiCommand = keyof typeof methodTable;

/** The key a parameter spec sends under. */
export function specKey(spec: ParamSpec): string {
  return typeof spec === "string" ? spec : spec.key;
}

type Camel<S extends string> = S extends `${infer Head}_${infer Tail}` ? `${Head}${Capitalize<Camel<Tail>>}` : S;

/** The method name of a command: lower camel case, except `saveNote`. */
export type MethodName<C extends string> = C extends "save_note_info" ? "saveNote" : Camel<C>;

export function methodName<C extends string>(command: C): MethodName<C> {
  if (command === "save_note_info") return "saveNote" as MethodName<C>;
  return command.replace(/_([a-z0-9])/g, (_m, ch: string) => ch.toUpperCase()) as MethodName<C>;
}
