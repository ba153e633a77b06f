// The sync panel's pieces. Importing this module registers the watcher as the
// frame's "syncIndicator" screen.

import "./sync.css";
import { registerScreen } from "../app/screens";
import { SyncWatcher } from "./SyncWatcher";

registerScreen("syncIndicator", SyncWatcher);

export { ConflictDialog } from "./ConflictDialog";
export { SyncSettingsSection } from "./SyncSettingsSection";
export { SyncWatcher } from "./SyncWatcher";
export { syncStatus } from "./syncStatus";
