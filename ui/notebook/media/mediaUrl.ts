// Media addresses for the notebook: the builder itself lives in common/ so
// that the editor and the shell share it.

import { mediaUrl } from "../../common/mediaUrl";

export { mediaUrl };

/** The bytes of a key; any answer but success fails with "media-missing: " + key. */
export async function readMediaBytes(
  key: string,
  base?: string | null,
  fetcher: typeof fetch = fetch,
): Promise<Uint8Array> {
  let response: Response;
  try {
    response = await fetcher(mediaUrl(key, base));
  } catch {
    throw `media-missing: ${key}`;
  }
  if (!response.ok) throw `media-missing: ${key}`;
  return new Uint8Array(await response.arrayBuffer());
}

export const PICTURE_UNREADABLE = "Couldn't read that picture.";

/** A picture's natural size, each side at least 1. */
export function pictureSize(src: string): Promise<{ w: number; h: number }> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.crossOrigin = "anonymous";
    img.onload = () => resolve({ w: Math.max(1, img.naturalWidth), h: Math.max(1, img.naturalHeight) });
    img.onerror = () => reject(PICTURE_UNREADABLE);
    img.src = src;
  });
}
