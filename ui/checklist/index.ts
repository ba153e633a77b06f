// The checklist: its floating window, the "Checklist" button that tool places
// mount, and the checklist file control of the settings screen.

export { ChecklistFileControl, type SaveFileDialog } from "./ChecklistFileControl";
export { ChecklistToggle } from "./ChecklistToggle";
export { ChecklistWindow } from "./ChecklistWindow";
