// The mount points of the frame: the props every screen of the other areas is
// given, and the registry through which a screen, once built, plugs itself
// in. A screen that has not registered renders nothing.

import type { ComponentType } from "react";
import type { HomeTile, SearchHit, Settings } from "./api";
import type { ViewLocation } from "./root/navigation";

export type ToastFn = (message: string) => void;

/** Settings tabs the frame opens directly. */
export type SettingsTab = "general" | "drawing" | "controls" | "files" | "about" | (string & {});

/** Actions several screens offer (buttons and keys lead to the same place). */
export interface SharedActions {
  onOpenSettings: () => void;
  /** Opens the Ask pane on the chosen host with these notes and question. */
  onQuickAsk: (request?: AskOpenRequest) => void;
  onCalc: () => void;
  onAnalyze: () => void;
}

export interface HomeScreenProps extends SharedActions {
  reloadKey: number;
  onToast: ToastFn;
  onOpenSearch: () => void;
  onBlankNote: () => void;
  onOpenNotebook: (path: string) => void;
  onOpenNote: (notebookPath: string, notePath: string) => void;
  onOpenStandalone: (path: string) => void;
  onExportNotebook: (path: string) => void;
  onOpenCourseMoodle: (path: string, name: string) => void;
}

export interface MoodleDocking {
  path: string;
  time: number;
}

/** A function the notebook shell hands the root: flush the open note to disk. */
export type FlushSave = () => Promise<void>;
/** Stores (or, with null, removes) the saved record of card `id` in the open note. */
export type QuickPersist = (id: string, record: Record<string, unknown> | null) => void;

export interface NotebookShellProps extends SharedActions {
  mode: "notebook" | "standalone";
  path: string;
  settings: Settings;
  onSettings: (settings: Settings) => void;
  homeTiles: readonly HomeTile[];
  onToast: ToastFn;
  activeNotePath?: string;
  initialFind?: string;
  initialExport?: boolean;
  moodleHeld: boolean;
  moodleDock: MoodleDocking | null;
  onHome: () => void;
  onSwitch: (path: string, kind: "note" | "notebook") => void;
  onNoteOpened: (notePath: string) => void;
  onNoteUserOpen: (notePath: string) => void;
  onFloatMoodle: (name: string, keepPage: boolean) => void;
  onRegisterSave: (save: FlushSave | null) => void;
  onRegisterQuickPersist: (persist: QuickPersist | null) => void;
  onQuickCardsLoaded: (notePath: string, cards: readonly unknown[]) => void;
}

/** A quick-ask card; its own area (subsystem 11) gives the full shape. */
export interface QuickCard {
  id: string;
  [key: string]: unknown;
}

/** A note area (note coordinates) with the path of its note. */
export interface NoteAreaRef {
  key: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface AskOpenRequest {
  host?: string;
  notePaths?: string[];
  question?: string;
  send?: boolean;
  url?: string;
  /** The area of a card handed over, marked while this request is open. */
  area?: NoteAreaRef;
}

export interface AskRequest {
  id: number;
  host: string;
  notePaths: string[];
  question: string;
  send: boolean;
  url?: string;
  area?: NoteAreaRef;
}

export interface StudyMenuActions {
  toggleAsk: () => void;
  /** Opens the quiz setup, with the canvas area selected when the menu ran it. */
  quizMe: (area?: NoteAreaRef | null) => void;
  studySheet: () => void;
  reviewResults: () => void;
  askOpen: boolean;
}

export interface QuizScopeChoice {
  scope: "notes" | "note" | "area";
  count: number;
  kind: string;
  chat: boolean;
}

/** A quiz run of the study desk: for an area, its pictures and the note they came from. */
export interface QuizSettings {
  scope: "notes" | "note" | "area";
  count: number;
  kind: string;
  images?: string[];
  areaNote?: string;
  areaTitle?: string;
  autoStart?: boolean;
}

export interface QuizScopeDialogProps {
  hasNote: boolean;
  hasArea: boolean;
  onChoose: (choice: QuizScopeChoice) => void;
  onClose: () => void;
}

export interface QuizResultsProps {
  onClose: () => void;
}

export interface StudyDeskProps {
  notebookPath?: string;
  notebookName?: string;
  notePaths: string[];
  quiz?: QuizSettings;
  onClose: () => void;
  onToast: ToastFn;
  onOpenNote: (notePath: string, notebookPath?: string) => void;
  onAskHere: (host: string, paths: string[], question: string) => void;
}

export interface QuickCardsProps {
  cards: readonly QuickCard[];
  notePath?: string;
  noteTitle?: string;
  onCloseCard: (id: string) => void;
  onContinueInPane: (card: QuickCard, request: AskOpenRequest) => void;
  onChangeArea: (card: QuickCard) => void;
  /** A card's saved record changed (null: it has none anymore). */
  onPersist?: (id: string, record: Record<string, unknown> | null) => void;
}

export interface CalculatorProps {
  onClose: () => void;
}

export interface CaptureOverlayProps {
  onCaptured: (card: QuickCard) => void;
  onClose: () => void;
}

export interface AreaSelectOverlayProps {
  card: QuickCard;
  onSelected: (card: QuickCard) => void;
  onClose: () => void;
}

export interface AskPaneProps {
  request: AskRequest;
  width: number;
  onWidth: (width: number, persist: boolean) => void;
  onHost: (host: string) => void;
  onClose: () => void;
  /** Resolves once the open note reached the disk; awaited before sending. */
  flushSave: () => Promise<void>;
}

export interface SidePanelProps {
  width: number;
  floating: boolean;
  onFloating: (floating: boolean) => void;
  onWidth: (width: number, persist: boolean) => void;
  onClose: () => void;
}

export interface SearchEverywhereProps {
  onOpen: (result: SearchHit, query: string) => void;
  onClose: () => void;
}

export interface SettingsDialogProps {
  settings: Settings;
  firstTab: SettingsTab;
  onChange: (settings: Settings) => void;
  onToast: ToastFn;
  onStudyHome: () => void;
  onClose: () => void;
}

export interface FeedbackCornerProps {
  showButton: boolean;
  onToast: ToastFn;
}

export interface SyncIndicatorProps {
  onOpenSettings: () => void;
  onOpenNote: (path: string) => void;
}

export interface FloatingMoodleProps {
  notebookPath: string;
  name: string;
  keepPage: boolean;
  onClose: () => void;
  onDock: () => void;
  onToast: ToastFn;
}

export interface ScreenProps {
  home: HomeScreenProps;
  studyMenu: Record<string, never>;
  notebookShell: NotebookShellProps;
  quizScope: QuizScopeDialogProps;
  quizResults: QuizResultsProps;
  studyDesk: StudyDeskProps;
  quickCards: QuickCardsProps;
  calculator: CalculatorProps;
  captureOverlay: CaptureOverlayProps;
  areaSelectOverlay: AreaSelectOverlayProps;
  askPane: AskPaneProps;
  calendarPanel: SidePanelProps;
  notebookPanel: SidePanelProps;
  searchEverywhere: SearchEverywhereProps;
  settingsDialog: SettingsDialogProps;
  feedbackCorner: FeedbackCornerProps;
  syncIndicator: SyncIndicatorProps;
  floatingMoodle: FloatingMoodleProps;
}

export type ScreenName = keyof ScreenProps;

const registry: { [N in ScreenName]?: ComponentType<ScreenProps[N]> } = {};

/** A screen's module calls this once when it loads, before the frame renders. */
export function registerScreen<N extends ScreenName>(name: N, component: ComponentType<ScreenProps[N]>): void {
  (registry as Record<ScreenName, unknown>)[name] = component;
}

export function screenComponent<N extends ScreenName>(name: N): ComponentType<ScreenProps[N]> | undefined {
  return registry[name] as ComponentType<ScreenProps[N]> | undefined;
}

/** Pieces the frame starts once at mount (podcast watcher, Moodle download log, selection tracker). */
export type StartupTask = () => (() => void) | void;
const startupTasks: StartupTask[] = [];

export function registerStartupTask(task: StartupTask): void {
  startupTasks.push(task);
}

export function registeredStartupTasks(): readonly StartupTask[] {
  return startupTasks;
}

/** Where a new quick-ask card goes: the root registers it while mounted. */
let quickCardSink: ((card: QuickCard) => void) | null = null;

export function setQuickCardSink(sink: ((card: QuickCard) => void) | null): void {
  quickCardSink = sink;
}

/** Opens a quick-ask card; false when no frame takes cards. */
export function openQuickCard(card: QuickCard): boolean {
  if (!quickCardSink) return false;
  quickCardSink(card);
  return true;
}

/** The study menu's actions, registered by the root on every render. */
let studyMenu: StudyMenuActions | null = null;
const studyMenuListeners = new Set<(actions: StudyMenuActions | null) => void>();

export function setStudyMenuActions(actions: StudyMenuActions | null): void {
  studyMenu = actions;
  for (const listener of [...studyMenuListeners]) listener(actions);
}

export function currentStudyMenuActions(): StudyMenuActions | null {
  return studyMenu;
}

export function subscribeStudyMenu(listener: (actions: StudyMenuActions | null) => void): () => void {
  studyMenuListeners.add(listener);
  return () => studyMenuListeners.delete(listener);
}

export type { ViewLocation };
