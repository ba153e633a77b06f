// What the notebook shell mounts of the ribbon. See README.md.
export { Ribbon, RibbonTabs, addFold } from "./Ribbon";
export type { RibbonProps } from "./ribbonTypes";
export { useRibbonState, type RibbonState } from "./useRibbonState";
export { useToolWheel, DrawSettingsPopover } from "./ToolWheel";
export { TABS, TOOLS, type TabName, type Tool } from "./tabs";
export { editorDrawProps, stepToolWidth, restyleDrawings, type EditorDrawProps, type StyleChange } from "./drawing";
export { paperOf, withPaper, PAPERS, type Paper } from "./noteChanges";
import "./ribbon.css";
