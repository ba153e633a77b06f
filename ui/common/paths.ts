// Paths as the backend hands them over: Linux paths, separated by "/" only.
// A backslash is an ordinary character of a Linux file name ("a\b.note" is
// one note), so it never splits a path. No command answers with a
// Windows-style path: every path comes from the Linux file system, a GTK file
// dialog or a drop the host turned into a local path.

function withoutTrailingSlashes(path: string): string {
  const trimmed = path.replace(/\/+$/, "");
  return trimmed === "" && path.startsWith("/") ? "/" : trimmed;
}

/** The last part of a path, trailing slashes left out; "" for "/" and "". */
export function fileName(path: string): string {
  const trimmed = withoutTrailingSlashes(path);
  if (trimmed === "/") return "";
  return trimmed.slice(trimmed.lastIndexOf("/") + 1);
}

/**
 * The folder a path sits in, or null when it names no folder (a bare name,
 * "/" or ""). A path directly under the root has the parent "/".
 */
export function parentFolder(path: string): string | null {
  const trimmed = withoutTrailingSlashes(path);
  const cut = trimmed.lastIndexOf("/");
  if (cut < 0 || trimmed === "/") return null;
  return cut === 0 ? "/" : trimmed.slice(0, cut);
}

/** `name` inside `folder`; a bare name when there is no folder. */
export function joinPath(folder: string, name: string): string {
  if (!folder) return name;
  return folder.endsWith("/") ? folder + name : `${folder}/${name}`;
}
