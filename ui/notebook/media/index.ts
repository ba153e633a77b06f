// What the notebook shell mounts of the media side. See README.md.
export { useNotebookMedia, type NotebookMedia, type NotebookMediaOptions } from "./useNotebookMedia";
export { MediaMenu, DropOverlay, type MediaMenuActions } from "./MediaMenu";
export { FileChip, type FileChipProps } from "./FileChip";
export { openChipFile, saveChipFileAs, setAudioCollapsed } from "./chipActions";
export { GifPicker, type GifPickerProps } from "./GifPicker";
export { mediaUrl, readMediaBytes, pictureSize } from "./mediaUrl";
export { sizeText, extensionOf, fitPicture, isAudioName, isPastedPicture } from "./files";
export { hostMedia, readPdfAspects, type MediaBackend } from "./backend";
export { decidePlaceFile } from "./placeFile";
export { DRAG_DROP_EVENT, type DragDropPayload } from "./drops";
export type { NoteTarget } from "./insert";
export type { DragGhost, MoodleDragReport } from "./moodleDrag";
export type { Point, StoredItem } from "./layout";
import "./media.css";
