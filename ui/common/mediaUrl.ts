// The one place that turns a media key into an address the webview loads.
// Every other module (chips, pictures, PDFs, the GIF picker, the static
// renderer) asks here, so the scheme and its encoding live in one line.

const SCHEME_ROOT = "tnmedia://localhost/";

/**
 * The address of a media key: "media/" dropped, the rest encoded as one URI
 * component; under `base` (the print page's own server) instead of the
 * custom scheme when one is given.
 */
export function mediaUrl(key: string, base?: string | null): string {
  const rest = encodeURIComponent(key.replace(/^media\//, ""));
  return base ? `${base}/${rest}` : SCHEME_ROOT + rest;
}
