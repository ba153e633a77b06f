// The JSON records that travel through `api`: command arguments the front end
// builds and command answers it reads. Field names are the wire keys, so they
// keep the backend's spelling (snake_case for answers, camelCase for the
// export and area-render arguments).
//
// Records owned by another screen (the note document, the canvas objects) are
// kept open here; their own modules give them precise types.

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
/** Any JSON object whose shape this layer does not look into. */
export type JsonObject = { [key: string]: Json | undefined };

// ---- arguments -------------------------------------------------------------

/** A rectangle in logical pixels of the main window. */
/** The current two-factor code and the seconds it stays valid. */
export interface TotpCode {
  code: string;
  left: number;
}

export interface Bounds {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** A note's canvas view: x, y and zoom. Exactly three numbers. */
export type Camera = [x: number, y: number, zoom: number];

export interface ExportDefaults {
  page_numbers: boolean;
  title_headers: boolean;
  export_date: boolean;
  geometry_block: boolean;
}

/** The record of settings.json. The front end replaces it whole. */
export interface Settings {
  version: number;
  theme: string;
  autosave: boolean;
  export_defaults: ExportDefaults;
  last_export_dir?: string | null;
  update_on_exit?: boolean;
  autostart?: boolean;
  tray?: boolean;
  welcome_dismissed?: boolean;
  today_format?: string | null;
  study_prompted?: boolean;
  study_preset?: string | null;
  study_root?: string | null;
  moodle_enabled?: boolean;
  git_sync?: boolean;
  git_sync_dir?: string | null;
  pdf_copies?: boolean;
  pdf_copies_slides?: boolean;
  checklist_path?: string | null;
  pen_enabled?: boolean;
  pen_always_draws?: boolean;
  pen_pressure?: boolean;
  palm_rejection?: boolean;
  invert_horizontal_scroll?: boolean;
  calendar_enabled?: boolean;
  title_auto_hide?: boolean;
  title_autohide_mode?: string | null;
  title_collapsed?: boolean;
  sidebar_auto_hide?: boolean;
  sidebar_autohide_mode?: string | null;
  ribbon_actions_collapsed?: boolean;
  home_tile_size?: number;
}

/** Outer position and size of the main window, in physical pixels. */
export interface WindowState {
  x: number;
  y: number;
  w: number;
  h: number;
  maximized: boolean;
}

export interface NotebookUiState {
  sort?: string;
  sidebar_width?: number;
  sidebar_collapsed?: boolean;
  last_note?: string | null;
  cams?: Record<string, Camera>;
  last_export_dir?: string | null;
  [key: string]: Json | undefined;
}

export type HomeItem =
  | { kind: "notebook"; path: string }
  | { kind: "note"; path: string }
  | {
      kind: "group";
      name: string;
      items: HomeItem[];
      id?: string | null;
      zone?: string | null;
      collapsed?: boolean;
      pair?: string | null;
      gaps?: number[] | null;
    };

export interface HomeState {
  version: number;
  items: HomeItem[];
}

/** A notebook or note found by detection; also what `applyDetect` takes back. */
export interface DetectedItem {
  kind: string;
  path: string;
  name: string;
  ignored: boolean;
  [key: string]: Json | undefined;
}

export interface MediaInfo {
  mime: string;
  size: number;
}

/**
 * What the note file held when the note was read or last saved (size, the
 * modification time in nanoseconds as text, SHA-256). Kept as given and sent
 * back with the next save, which keeps a version written by someone else meanwhile.
 */
export interface DiskStamp {
  size: number;
  modified_ns: string;
  sha256: string;
}

/** A note as the front end edits it. */
export interface NotePayload {
  path: string;
  title: string;
  display_title: string;
  empty_named: boolean;
  created: string;
  modified: string;
  doc: JsonObject;
  media?: Record<string, MediaInfo>;
  read_only?: boolean;
  unknown_objects?: Json[];
  disk_stamp?: DiskStamp;
}

/** A notebook's separator lists, one per sort order; stored whole. */
export type Separators = JsonObject | Json[];

export interface ExportArgs {
  notePath: string;
  dest: string;
  format: string;
  pageNumbers: boolean;
  titleHeader?: string | null;
  exportDate: boolean;
  geometryBlock: boolean;
}

export interface ExportMergedArgs {
  notePaths: string[];
  dest: string;
  format: string;
  pageNumbers: boolean;
  titleHeaders?: Record<string, string> | null;
  exportDate: boolean;
  geometryBlock: boolean;
}

export interface RenderAreaArgs {
  objects: Json[];
  x: number;
  y: number;
  w: number;
  h: number;
  dpi?: number | null;
  noteKey?: string | null;
  engineOnly?: boolean | null;
}

export interface MediaSource {
  key: string;
  name: string;
}

// ---- answers ---------------------------------------------------------------

export interface GitConflict {
  path: string;
  name: string;
  mine: string | null;
  theirs: string | null;
  is_note: boolean;
}

export interface GitSyncStatus {
  state: string;
  code: string;
  detail: string;
  at: string | null;
  conflicts: GitConflict[];
}

export interface GitRemoteCheck {
  code: string;
  detail: string;
  remote?: string | null;
}

export interface UpdateNote {
  version: string;
  notes: string;
  date: string;
}

export interface RecoveryEntry {
  key: string;
  path: string;
  title: string;
  written: string;
  exists: boolean;
  folder: boolean;
}

export interface NewNoteResult {
  path: string;
  notebook: string | null;
}

export interface NoteSummary {
  path: string;
  title: string;
  display_title: string;
  created: string;
  modified: string;
  empty_named: boolean;
}

export interface NoteCreated {
  path: string;
  title: string;
  empty_named: boolean;
  created: string;
  modified: string;
  /** Of a save: the file as written. */
  disk_stamp?: DiskStamp;
  /** Of a save that found the file changed on disk: where that version was kept. */
  changed_on_disk_copy?: string;
}

export interface NotebookView {
  path: string;
  name: string;
  description: string | null;
  cover_png_base64: string | null;
  notes: NoteSummary[];
  separators: Separators;
  gemini_notebook_url?: string;
}

export interface GifResult {
  id: string;
  preview: string;
  url: string;
  w: number;
  h: number;
}

export interface HomeTile {
  kind: string;
  path: string;
  name: string;
  description: string | null;
  cover_png_base64: string | null;
  missing: boolean;
  group_name: string | null;
  group_items: HomeTile[] | null;
  group_id?: string;
  zone?: string;
  collapsed: boolean;
  pair?: string;
  gaps?: number[];
  gemini_url?: string;
}

export interface PresetInfo {
  name: string;
  notebooks: string[];
  folders: string[];
  thumbnail_data_url: string | null;
  default_root: string;
}

export interface PresetResult {
  root: string;
  created_notebooks: string[];
  created_folders: string[];
  skipped: string[];
}

export interface ImportResult {
  path: string;
  warnings: string[];
}

export interface RecentNote {
  path: string;
  title: string;
  modified: number;
}

export interface SearchHit {
  note_path: string;
  note_title: string;
  notebook_name: string;
  notebook_path: string | null;
  snippet: string;
  score: number;
  pdf_key?: string;
  pdf_page?: number;
}

export interface PathKind {
  path: string;
  kind: "notebook" | "folder" | "note" | "missing" | "other";
}

export interface AreaShot {
  path: string;
  png_b64: string;
  x: number;
  y: number;
  w: number;
  h: number;
  px_w: number;
  px_h: number;
  overview: boolean;
}

export interface AreaRenderResult {
  shots: AreaShot[];
  map_path: string | null;
}

export interface AttachResult {
  files: string[];
  found_box: boolean;
  attached: boolean;
  sent: boolean;
  notice?: string;
}

/** The linked Google account; `email` is empty when none is linked. */
export interface GoogleStatus {
  linked: boolean;
  pending: boolean;
  email: string;
}

export interface GnbUploadResult {
  uploaded: number;
  replaced: number;
  skipped: number;
  notice?: string;
  cancelled: boolean;
}

/** One box of the export's page list (compute_pdf_pages). */
export interface PdfPageBox {
  x: number;
  y: number;
  w: number;
  h: number;
  scale?: number;
  ox?: number;
  oy?: number;
  clip?: boolean;
  ids?: string[] | null;
  pdf_slots?: unknown[] | null;
}

/** A stored media file as the media store reports it. */
export interface StoredMedia {
  key: string;
  mime: string;
  size: number;
  name: string;
}

export interface GnbLink {
  url: string | null;
}

export interface GnbSibling {
  name: string;
  path: string;
  /** Both notebooks are linked to the same AI notebook. */
  linked: boolean;
}

export interface GnbRemembered {
  url: string;
  /** The page's notebook title; null when the page shows none. */
  title: string | null;
}

/** What the AI-notebook page reports about itself; `open` false when there is no pane. */
export type GnbState =
  | { open: false }
  | ({
      open: true;
      url?: string;
      id?: string;
      title?: string;
      signedOut?: boolean;
      tab?: string;
      source?: string;
      broken?: boolean;
      account?: string;
    } & JsonObject);

export interface GnbReplyProgress {
  count: number;
  busy: boolean;
  done: boolean;
}

export interface GnbAudioOptions {
  ok: boolean;
  groups: Json[];
  hasFocus: boolean;
  [key: string]: Json | undefined;
}

export interface GnbMenuChoice {
  k: number;
  label: string;
  x: number;
  y: number;
}

export type ChatStatus = "in" | "out" | "unknown";
