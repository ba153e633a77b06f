// The English texts of the front end, in one table so that every fixed text
// (and every text adapted from a Windows original) can be seen in one place.
// `StringTable` lists every key; a key the table leaves without a text fails
// the type check. Screens add their keys here when they arrive. Each text
// stays on one line, however long, so that a text on screen is found by grep.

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
  branch: "This folder and the remote are on different branches. Check out the remote's branch in it first.",
  auth: "The remote didn't accept your sign-in. Push once from a terminal to sign in, then Tessarine can sync too.",
  offline: "Couldn't reach the remote. Tessarine tries again next time.",
  rejected: "The remote refused the push. Tessarine tries again next time.",
  "too-big":
    "GitHub refused a file over its size limit. Undo the unpushed commit, and the big file stays out of the sync.",
  stage: "Git couldn't add some files. A repository inside the folder can cause this.",
  locked: "Another sync or git program may be working in this folder. Try again in a moment.",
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
  readonly settingsTitle: string;
  readonly settingsTabGeneral: string;
  readonly settingsTabDrawing: string;
  readonly settingsTabControls: string;
  readonly controlsOverview: string;
  readonly controlsCustomize: string;
  readonly controlsOverviewHint: string;
  readonly controlsCustomizeHint: string;
  readonly settingsTabFiles: string;
  readonly settingsFiles: string;
  readonly settingsTabAbout: string;
  readonly settingsAppearance: string;
  readonly settingsTheme: string;
  readonly settingsThemeBright: string;
  readonly settingsThemeMix: string;
  readonly settingsThemeMixHint: string;
  readonly settingsThemeDark: string;
  readonly settingsApp: string;
  readonly settingsAboutApp: string;
  readonly settingsVersion: (version: string) => string;
  readonly settingsVersionLoading: string;
  readonly settingsDanger: string;
  readonly updateHistoryTitle: string;
  readonly updateHistoryVersion: (version: string) => string;
  readonly updateOnExit: string;
  readonly updateOnExitHint: string;
  readonly updateCheck: string;
  readonly updateChecking: string;
  readonly updateLatest: string;
  readonly updateInstalling: (version: string) => string;
  readonly updateRestartAsk: string;
  readonly autostart: string;
  readonly autostartHint: string;
  readonly tray: string;
  readonly trayHint: string;
  readonly noteAssoc: string;
  readonly noteAssocHint: string;
  readonly noteAssocDone: string;
  readonly calendarSwitch: string;
  readonly calendarHint: string;
  readonly settingsChecklist: string;
  readonly uninstall: string;
  readonly uninstallTitle: string;
  readonly uninstallWipe: string;
  readonly uninstallWarn: string;
  readonly uninstallGo: string;
  readonly uninstallCancel: string;
  readonly personalUninstallNote: string;
  readonly settingsStudy: string;
  readonly studyMoodleSwitch: string;
  readonly studyMoodleHint: string;
  readonly studyCreateButton: string;
  readonly studyAboutLabel: string;
  readonly studyAboutPlaceholder: string;
  readonly studyLanguagesLabel: string;
  readonly studyLanguagesPlaceholder: string;
  readonly studyPersonalHint: string;
  readonly moodleTotpForget: string;
  readonly moodleTotpForgetHint: string;
  readonly moodleTotpForgetDone: string;
  readonly moodleTotpNone: string;
  readonly moodleForgetLogin: string;
  readonly moodleForgetHint: string;
  readonly moodleForgetDone: string;
  readonly moodleNoSavedLogin: string;
  readonly moodleSignIn: string;
  readonly siteUnreachable: (site: string) => string;
  readonly noteDamaged: (title: string) => string;
  readonly noteUnreadable: (title: string) => string;
  readonly moodleSigningIn: string;
  readonly moodleMfaPrompt: string;
  readonly moodleMfaRetry: string;
  readonly moodleMfaConfirm: string;
  readonly moodleMfaChecking: string;
  readonly moodleTotpOffer: string;
  readonly moodleTotpRedo: string;
  readonly moodleTotpRejected: string;
  readonly moodleTotpTitle: string;
  readonly moodleTotpFind: string;
  readonly moodleTotpRisk: string;
  readonly moodleTotpPaste: string;
  readonly moodleTotpUseKey: string;
  readonly moodleTotpCancel: string;
  readonly moodleTotpFoundTitle: string;
  readonly moodleTotpConfirm: string;
  readonly moodleTotpBackup: string;
  readonly moodleTotpRefill: string;
  readonly moodleTotpDone: string;
  readonly moodleSaveOffer: string;
  readonly moodleSaveYes: string;
  readonly moodleSaveNo: string;
  readonly moodleSaveDone: string;
  readonly moodlePasswordFailed: string;
  readonly moodlePasswordHint: string;
  readonly moodlePasswordPlaceholder: string;
  readonly moodlePasswordSave: string;
  readonly moodlePasswordSaving: string;
  readonly moodlePasswordCancel: string;
  readonly settingsDrawing: string;
  readonly penEnabled: string;
  readonly penEnabledHint: string;
  readonly penAlwaysDraws: string;
  readonly penAlwaysDrawsHint: string;
  readonly penPressure: string;
  readonly penPressureHint: string;
  readonly palmRejection: string;
  readonly palmRejectionHint: string;
  readonly settingsScrolling: string;
  readonly reverseHorizontalScroll: string;
  readonly reverseHorizontalScrollHint: string;

  // Study setup.
  readonly studyTitle: string;
  readonly studyIntro: string;
  readonly studyLocation: string;
  readonly studyChange: string;
  readonly studyCreateFolders: string;
  readonly studyMoodle: string;
  readonly studyYes: string;
  readonly studyNo: string;
  readonly studyLater: string;
  readonly studyWorking: string;
  readonly studyCreatedIn: (folder: string) => string;
  readonly studyKept: string;
  readonly studyNotebooksHeading: string;
  readonly studyFoldersHeading: string;
  readonly studyNone: string;
  readonly studyOpenHome: string;

  // Checklist.
  readonly homeDragHint: string;
  readonly checklistTitle: string;
  readonly checklistEmpty: string;
  readonly checklistLeft: (n: number) => string;
  readonly checklistAdd: string;
  readonly checklistHint: string;
  readonly checklistClearDone: (n: number) => string;
  readonly checklistSaveFailed: string;
  readonly checklistGrip: string;
  readonly checklistGripLabel: string;
  readonly checklistMarkDone: string;
  readonly checklistMarkOpen: string;
  readonly checklistDelete: string;
  readonly checklistClose: string;
  readonly checklistCloseLabel: string;
  readonly checklistMove: string;
  readonly checklistFileLabel: string;
  readonly checklistFileHint: string;
  readonly checklistFileDefault: string;
  readonly checklistFilePick: string;
  readonly checklistFileChange: string;
  readonly checklistFileUseDefault: string;
  readonly checklistFilePickTitle: string;

  // Feedback.
  readonly feedbackButton: string;
  readonly feedbackGuide: string;
  readonly feedbackDetails: string;
  readonly feedbackDetailsHint: string;
  readonly feedbackDetailsLabel: string;
  readonly feedbackDetailsLoading: string;
  readonly feedbackCopy: string;
  readonly feedbackSend: string;
  readonly feedbackWriteBack: string;
  readonly feedbackFailed: string;
  readonly feedbackPast: string;
  readonly feedbackEmpty: string;
  readonly feedbackYou: string;
  readonly feedbackReply: string;
  readonly feedbackDismiss: string;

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
  readonly gitSyncOpenTheirs: string;
  readonly gitSyncConflictObjects: (count: number) => string;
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

  settingsTitle: "Settings",
  settingsTabGeneral: "General",
  settingsTabDrawing: "Drawing",
  settingsTabControls: "Controls",
  controlsOverview: "Overview",
  controlsCustomize: "Customize",
  controlsOverviewHint: "Everything you can press, as it's set up now. Nothing changes here.",
  controlsCustomizeHint:
    "Click + Add, then press a key, a combination or an extra mouse button. Buttons that Logi Options+ maps to a keystroke work too.",
  settingsTabFiles: "Files",
  settingsFiles: "Note files",
  settingsTabAbout: "About",
  settingsAppearance: "Appearance",
  settingsTheme: "Theme",
  settingsThemeBright: "Bright",
  settingsThemeMix: "Mix",
  settingsThemeMixHint: "Dark interface, bright page.",
  settingsThemeDark: "Dark",
  settingsApp: "On this computer",
  settingsAboutApp: "Tessarine",
  settingsVersion: (version: string) => "Version " + version,
  settingsVersionLoading: "Version…",
  settingsDanger: "Uninstall",
  updateHistoryTitle: "Update notes",
  updateHistoryVersion: (version: string) => "Version " + version,
  updateOnExit: "Install updates on close",
  updateOnExitHint: "Downloads new versions in the background and installs them when you close Tessarine.",
  updateCheck: "Check for updates",
  updateChecking: "Checking for updates…",
  updateLatest: "You're on the latest version.",
  updateInstalling: (version: string) => "Updating to " + version + "…",
  updateRestartAsk: "The update is installed. Restart Tessarine now?",
  autostart: "Start at sign-in",
  autostartHint: "Opens Tessarine when you sign in.",
  tray: "Keep running in the tray",
  trayHint:
    "Closing keeps Tessarine in the notification area. Quit from the tray icon. Sync and updates always finish first.",
  noteAssoc: "Open .note files with Tessarine",
  noteAssocHint: "Double-clicking a .note file in the file manager opens it here.",
  noteAssocDone: "Tessarine will open .note files from the file manager.",
  calendarSwitch: "Google Calendar",
  calendarHint: "Adds a top-right button that opens Google Calendar beside your notes.",
  settingsChecklist: "Checklist",
  uninstall: "Uninstall",
  uninstallTitle: "Uninstall Tessarine",
  uninstallWipe: "Also wipe your notes and Tessarine's data on this computer?",
  uninstallWarn:
    "This deletes the notes and notebook files listed on Home, Tessarine's documents folder and its settings, and it cannot be undone.",
  uninstallGo: "Uninstall",
  uninstallCancel: "Cancel",
  personalUninstallNote: "This copy is the Tessarine program file you launched. Delete that file when you're done.",
  settingsStudy: "Study",
  studyMoodleSwitch: "Moodle course browser",
  studyMoodleHint: "Adds a Moodle button to KORVEL notebooks that opens the course at the current week.",
  studyCreateButton: "Create the KORVEL Aerospace setup…",
  studyAboutLabel: "About me (sent with Study questions)",
  studyAboutPlaceholder: "e.g. First-semester aerospace engineering; I like intuition before formulas.",
  studyLanguagesLabel: "My languages (first is the default)",
  studyLanguagesPlaceholder: "e.g. English, Hungarian",
  studyPersonalHint:
    "These are sent to your Google notebook with each Study question. Notes are sent only when you press Add notes.",
  moodleTotpForget: "Remove automatic two-factor codes",
  moodleTotpForgetHint:
    "Deletes the saved key. Also remove the Tessarine token in KORVELonline under Two-factor authentication.",
  moodleTotpForgetDone: "Automatic two-factor codes removed.",
  moodleTotpNone: "No automatic codes set up. Choose Fill codes automatically when the Moodle pane asks for one.",
  moodleForgetLogin: "Forget Moodle sign-in",
  moodleForgetHint: "Deletes the saved username and password used to sign in automatically.",
  moodleForgetDone: "Saved Moodle sign-in removed.",
  moodleNoSavedLogin: "No Moodle sign-in is saved on this computer.",
  moodleSignIn: "Sign in to Orvel Moodle in this pane.",
  siteUnreachable: (site: string) => `Couldn't reach ${site}. Check the connection, then try again.`,
  noteDamaged: (title: string) => `“${title}” could not be opened: the file looks damaged. It is kept as it is.`,
  noteUnreadable: (title: string) => `“${title}” could not be opened: the file can't be read. It is kept as it is.`,
  moodleSigningIn: "Signing in…",
  moodleMfaPrompt: "Enter the 6-digit code from your authenticator app",
  moodleMfaRetry: "That code wasn't accepted. Try the next one",
  moodleMfaConfirm: "Confirm",
  moodleMfaChecking: "Checking…",
  moodleTotpOffer: "Fill codes automatically…",
  moodleTotpRedo: "Set up again…",
  moodleTotpRejected: "Tessarine's code wasn't accepted. Enter one from your app",
  moodleTotpTitle: "Automatic two-factor codes",
  moodleTotpFind:
    "In Orvelonline below, sign in if asked and click Register TOTP. Tessarine picks up the new key from the page by itself.",
  moodleTotpRisk:
    "The key is stored encrypted for your user account, so anyone signed in as you on this computer could pass Orvel's two-factor check.",
  moodleTotpPaste: "Or paste the key shown under the QR code",
  moodleTotpUseKey: "Use key",
  moodleTotpCancel: "Cancel",
  moodleTotpFoundTitle: "Key saved",
  moodleTotpConfirm:
    "Tessarine typed the current code into Orvelonline. Give the token a name such as Tessarine if asked, then confirm it there.",
  moodleTotpBackup: "You can also scan the QR code with your phone, so both keep working.",
  moodleTotpRefill: "Type code again",
  moodleTotpDone: "Done",
  moodleSaveOffer: "Save Moodle sign-in on this computer? Stored only locally and encrypted for your user account.",
  moodleSaveYes: "Save sign-in",
  moodleSaveNo: "Not now",
  moodleSaveDone: "Moodle sign-in saved on this computer.",
  moodlePasswordFailed: "Automatic sign-in failed",
  moodlePasswordHint: "Your saved password was rejected. Enter your updated Moodle password to sign in.",
  moodlePasswordPlaceholder: "Moodle password",
  moodlePasswordSave: "Save",
  moodlePasswordSaving: "Saving…",
  moodlePasswordCancel: "Cancel",
  settingsDrawing: "Drawing & pen",
  penEnabled: "Pen input",
  penEnabledHint: "When off, the pen acts like a mouse.",
  penAlwaysDraws: "Pen always draws",
  penAlwaysDrawsHint: "The pen uses your last pen or marker, even in Select. Mouse and touch keep the tool.",
  penPressure: "Pen pressure",
  penPressureHint: "Lines get thicker where you press harder.",
  palmRejection: "Palm rejection",
  palmRejectionHint: "Ignores touch while you write. Scrolling and the touchpad still work.",
  settingsScrolling: "Scrolling",
  reverseHorizontalScroll: "Reverse horizontal scroll",
  reverseHorizontalScrollHint:
    "Sideways swipes and Shift + scroll move the page the other way. Up and down stay the same.",

  studyTitle: "Are you a KORVEL Aerospace student?",
  studyIntro:
    "Tessarine can make a KORVEL folder for the first semester: a notebook for each lecture and an Exercises folder for each course.",
  studyLocation: "Location",
  studyChange: "Change…",
  studyCreateFolders: "Create the folders and notebooks",
  studyMoodle: "Turn on the Moodle course browser",
  studyYes: "Yes, set it up",
  studyNo: "No",
  studyLater: "Ask me later",
  studyWorking: "Setting it up…",
  studyCreatedIn: (folder: string) => "Created in " + folder,
  studyKept: "Anything already there was left as it is.",
  studyNotebooksHeading: "Notebooks",
  studyFoldersHeading: "Folders",
  studyNone: "Nothing new was written.",
  studyOpenHome: "Open Home",

  homeDragHint:
    "Drop a notebook on another to make a group. Drag a group by its name to move it, click the name to fold it away.",
  checklistTitle: "Checklist",
  checklistEmpty: "Nothing here yet.",
  checklistLeft: (n: number) => (n === 0 ? "All done" : n + " to do"),
  checklistAdd: "Add a task…",
  checklistHint: "Enter adds a task · Shift+Enter adds a note",
  checklistClearDone: (n: number) => "Clear " + n + " done",
  checklistSaveFailed: "Couldn't save the checklist.",
  checklistGrip: "Drag to reorder (Alt+↑/↓ while editing)",
  checklistGripLabel: "Reorder",
  checklistMarkDone: "Mark as done",
  checklistMarkOpen: "Mark as not done",
  checklistDelete: "Delete",
  checklistClose: "Close (Esc)",
  checklistCloseLabel: "Close",
  checklistMove: "Drag to move",
  checklistFileLabel: "Checklist file",
  checklistFileHint: "A Markdown file you can edit anywhere. Put it in your notes repo to sync it with git.",
  checklistFileDefault: "Default (application folder)",
  checklistFilePick: "Choose file…",
  checklistFileChange: "Change file…",
  checklistFileUseDefault: "Use default",
  checklistFilePickTitle: "Checklist Markdown file",

  feedbackButton: "Feedback",
  feedbackGuide:
    "Give feedback, send me good wishes, or simply write the most offensive thing you can think of. – No judging. – You can do all of these here anonymously and messages will land directly in my inbox. If I write back, you can answer on that same note.\nYours truly, the developer",
  feedbackDetails: "Include technical details",
  feedbackDetailsHint:
    "Versions, system and settings without folders or accounts. Never your notes. Shown below before it is sent.",
  feedbackDetailsLabel: "Details that will be sent",
  feedbackDetailsLoading: "Loading…",
  feedbackCopy: "Copy instead of sending",
  feedbackSend: "Send",
  feedbackWriteBack: "Write back",
  feedbackFailed: "Couldn't send that. Try again.",
  feedbackPast: "Past messages",
  feedbackEmpty: "Nothing sent from this computer yet.",
  feedbackYou: "You",
  feedbackReply: "Reply",
  feedbackDismiss: "Dismiss",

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
    "These files changed on this computer and in the repository since the last sync. Choose which version to keep. The other one is kept beside it as a copy.",
  gitSyncKeepMine: "Keep mine",
  gitSyncKeepTheirs: "Keep theirs",
  gitSyncOpenNote: "Open note",
  gitSyncOpenTheirs: "Open their version",
  gitSyncConflictObjects: (count: number) =>
    "Changed on both computers: " + (count === 1 ? "1 item on the page" : count + " items on the page"),
  gitSyncConflictLater: "Later",
  gitSyncRemote: (address: string) => "Remote: " + address,
  gitSyncLast: (time: string) => "Last synced " + time,
  gitSyncConflictLine: (n: number) =>
    n === 1 ? "1 file waits for you to pick a version." : n + " files wait for you to pick a version.",
  gitSyncConflictTimes: (mine?: string | null, theirs?: string | null) =>
    [mine ? "This computer: " + mine : "", theirs ? "Repository: " + theirs : ""].filter(Boolean).join("  ·  "),
  gitSyncErrors,
});
