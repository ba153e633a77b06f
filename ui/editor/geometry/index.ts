// The editor's pure geometry, in one import.
export * from "./points";
export * from "./outline";
export * from "./sampling";
export * from "./arrow";
export * from "./finish";
export * from "./smartInk";
export * from "./bounds";
export * from "./pdfLayout";
export * from "./folds";
export * from "./itemOutline";
export * from "./eraser";
export * from "./lasso";
export * from "./hitTest";
export * from "./resize";
