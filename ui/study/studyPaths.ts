// How the study setup's result view shows a created path: relative to the
// root it was created in. Paths are compared exactly, letter case included,
// with "/" as the only separator.

function withoutTrailingSlash(path: string): string {
  let end = path.length;
  while (end > 1 && path[end - 1] === "/") end -= 1;
  return path.slice(0, end);
}

export function shownRelative(path: string, root: string): string {
  const base = withoutTrailingSlash(root);
  const full = withoutTrailingSlash(path);
  if (base === "") return path;
  if (full === base) return path;
  const prefix = base === "/" ? "/" : base + "/";
  if (full.startsWith(prefix) && full.length > prefix.length) return full.slice(prefix.length);
  return path;
}
