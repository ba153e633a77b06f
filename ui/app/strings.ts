// The English texts of the front end, in one table so that every fixed text
// (and every text adapted from a Windows original) can be seen in one place.
// `StringTable` lists every key; a key the table leaves without a text fails
// the type check. Screens add their keys here when they arrive.

export const fileErrorTexts: Readonly<Record<string, string>> = {
  "file-missing": "That file isn't there anymore.",
  "file-folder": "Folders can't be added. Add the files inside it.",
  "file-too-large": "Files over 100 MB can't be added to a note.",
  "file-unreadable": "The system didn't let Tessarine read that file. It may be open in another app.",
  "file-open-failed": "Couldn't open the file.",
  "file-save-failed": "Couldn't save the file there.",
};

export const gitSyncErrors: Readonly<Record<string, string>> = {
  "no-git": "Git isn't installed. Install git, then restart Tessarine.",
  "folder-missing": "The sync folder isn't there anymore. Choose it again.",
  "not-repo": "This folder isn't a git repository. Pick the folder you cloned.",
  "no-remote": "This repository has no remote to sync with.",
  detached: "The repository isn't on a branch. Check out your branch in it first.",
  auth: "The remote didn't accept your sign-in. Push once from a terminal to sign in, then Tessarine can sync too.",
  offline: "Couldn't reach the remote. Tessarine tries again next time.",
  rejected: "The remote refused the push. Tessarine tries again next time.",
  "too-big":
    "GitHub refused a file over its size limit. Undo the unpushed commit, and the big file stays out of the sync.",
  stage: "Git couldn't add some files. A repository inside the folder can cause this.",
  commit: "Git couldn't make a commit. Check that user.name and user.email are set.",
  merge: "Git couldn't merge the remote changes.",
  other: "Sync didn't finish.",
};

/** The text of a git sync error code; unknown codes read as "other". */
export function gitSyncErrorText(code: string): string {
  return Object.hasOwn(gitSyncErrors, code) ? gitSyncErrors[code] : gitSyncErrors.other;
}

function fileErrorText(code: string): string | undefined {
  return Object.hasOwn(fileErrorTexts, code) ? fileErrorTexts[code] : undefined;
}

export interface StringTable {
  // Application frame.
  readonly updateInstalledTitle: string;
  readonly updateInstalledVersion: (version: string) => string;
  readonly shortcutsTitle: string;
  readonly shortcutsHint: string;
  readonly loading: string;
  readonly activityDownloadFailed: string;

  // Canvas editor.
  readonly fileOpen: string;
  readonly fileSaveAs: string;
  readonly fileSaved: string;
  readonly fileMissing: string;
  readonly fileShownNotRun: string;
  readonly fileError: (code: string) => string;

  // Notebook shell.
  readonly fileOpenNoteFirst: string;
  readonly fileInsertHint: string;
  readonly fileInsertTitle: string;
  readonly fileDropHint: string;
  readonly fileReadError: (name: string, code: string) => string;
  readonly saveSaving: string;
  readonly saveUnsaved: string;
  readonly saveSaved: string;
  readonly openNoteFirst: string;
  readonly nothingToSave: string;
  readonly noNotesToExport: string;
  readonly importMarkdownTitle: string;
  readonly hideTitle: string;
  readonly showTitle: string;
  readonly autohideModeNone: string;
  readonly autohideModeNoneDesc: string;
  readonly autohideModeDynamic: string;
  readonly autohideModeDynamicDesc: string;
  readonly autohideModeHover: string;
  readonly autohideModeHoverDesc: string;
  readonly showNoteList: string;
  readonly hideToolRow: string;
  readonly showToolRow: string;
  readonly fullscreen: string;

  // Settings dialog.
  readonly settingsVersion: (version: string) => string;
  readonly updateInstalling: (version: string) => string;

  // Study setup.
  readonly studyCreatedIn: (folder: string) => string;

  // Home and checklist.
  readonly checklistLeft: (n: number) => string;
  readonly checklistClearDone: (n: number) => string;

  // Sync panel.
  // Sync panel.
  readonly settingsSync: string;
  readonly gitSync: string;
  readonly gitSyncHint: string;
  readonly gitSyncNow: string;
  readonly gitSyncWhen: string;
  readonly gitSyncPickTitle: string;
  readonly gitSyncNoFolder: string;
  readonly gitSyncPick: string;
  readonly gitSyncChange: string;
  readonly gitSyncNever: string;
  readonly gitSyncing: string;
  readonly gitSyncDone: string;
  readonly gitSyncConflictTitle: string;
  readonly gitSyncConflictIntro: string;
  readonly gitSyncKeepMine: string;
  readonly gitSyncKeepTheirs: string;
  readonly gitSyncOpenNote: string;
  readonly gitSyncConflictLater: string;
  readonly gitSyncRemote: (address: string) => string;
  readonly gitSyncLast: (time: string) => string;
  readonly gitSyncConflictLine: (n: number) => string;
  readonly gitSyncConflictTimes: (mine?: string | null, theirs?: string | null) => string;
  readonly gitSyncErrors: Readonly<Record<string, string>>;
}

export const strings: StringTable = Object.freeze({
  updateInstalledTitle: "Tessarine just got better.",
  updateInstalledVersion: (version: string) => "Welcome to new version " + version + ".",
  shortcutsTitle: "Keyboard shortcuts",
  shortcutsHint: "Change these in Settings, Controls.",
  loading: "Loading Tessarine…",
  activityDownloadFailed: "Download failed. PDFs use this computer's browser meanwhile.",

  fileOpen: "Open",
  fileSaveAs: "Save as…",
  fileSaved: "Saved.",
  fileMissing: "This file isn't in the note anymore.",
  fileShownNotRun: "Programs and scripts don't run from a note. It's selected in the file manager instead.",
  fileError: (code: string) => fileErrorText(code) ?? "Something went wrong with that file.",

  fileOpenNoteFirst: "Open a note to add files.",
  fileInsertHint: "Add any file. Double-click it on the page to open it.",
  fileInsertTitle: "Add files to this note",
  fileDropHint: "Drop to add to this note",
  fileReadError: (name: string, code: string) => name + ": " + (fileErrorText(code) ?? "couldn't be read."),
  saveSaving: "Saving…",
  saveUnsaved: "Unsaved",
  saveSaved: "Saved",
  openNoteFirst: "Open a note first",
  nothingToSave: "Nothing to save",
  noNotesToExport: "No notes to export",
  importMarkdownTitle: "Import a Tessarine Markdown export",
  hideTitle: "Hide title",
  showTitle: "Show the title",
  autohideModeNone: "Pinned",
  autohideModeNoneDesc: "Always stays open",
  autohideModeDynamic: "Dynamic",
  autohideModeDynamicDesc: "Adapts to scroll & content",
  autohideModeHover: "Hover only",
  autohideModeHoverDesc: "Reveals on mouse hover",
  showNoteList: "Show note list",
  hideToolRow: "Hide the tool row",
  showToolRow: "Show the tool row",
  fullscreen: "Full screen (F11)",

  settingsVersion: (version: string) => "Version " + version,
  updateInstalling: (version: string) => "Updating to " + version + "…",

  studyCreatedIn: (folder: string) => "Created in " + folder,

  checklistLeft: (n: number) => (n === 0 ? "All done" : n + " to do"),
  checklistClearDone: (n: number) => "Clear " + n + " done",

  settingsSync: "Sync",
  gitSync: "Sync with GitHub",
  gitSyncHint: "Keeps your notes in sync with a git repository.",
  gitSyncNow: "Sync now",
  gitSyncWhen: "Runs on start, on close, and two minutes after you leave a changed note.",
  gitSyncPickTitle: "Folder of your notes repository",
  gitSyncNoFolder: "No folder chosen",
  gitSyncPick: "Choose folder",
  gitSyncChange: "Change folder",
  gitSyncNever: "Not synced yet. It runs the next time Tessarine starts or closes.",
  gitSyncing: "Syncing…",
  gitSyncDone: "Synced",
  gitSyncConflictTitle: "Pick a version",
  gitSyncConflictIntro:
    "These files changed on this computer and in the repository since the last sync. Choose which version to keep. The other one stays in the repository's history.",
  gitSyncKeepMine: "Keep mine",
  gitSyncKeepTheirs: "Keep theirs",
  gitSyncOpenNote: "Open note",
  gitSyncConflictLater: "Later",
  gitSyncRemote: (address: string) => "Remote: " + address,
  gitSyncLast: (time: string) => "Last synced " + time,
  gitSyncConflictLine: (n: number) =>
    n === 1 ? "1 file waits for you to pick a version." : n + " files wait for you to pick a version.",
  gitSyncConflictTimes: (mine?: string | null, theirs?: string | null) =>
    [mine ? "This computer: " + mine : "", theirs ? "Repository: " + theirs : ""]
      .filter(Boolean)
      .join("  ·  "),
  gitSyncErrors,
});
