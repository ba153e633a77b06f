// The notebook screen. Importing this module registers the shell as the
// frame's "notebookShell" screen.

import { registerScreen } from "../app/screens";
import { NotebookShell } from "./NotebookShell";

registerScreen("notebookShell", NotebookShell);

export { NotebookShell, setNotebookToolPlace } from "./NotebookShell";
export { NoteSaver, createCloseHandler } from "./saving";
