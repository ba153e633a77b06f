// Placing a stored picture: its natural size scaled down to fit 420 × 420,
// at the last press point (stepping by 24 per paste) or centred in the view.

import { foldAt, adopt } from "../geometry/folds";
import type { Heights } from "../geometry/bounds";
import type { Pt } from "../geometry/points";
import { highestZ, newId, type CanvasObject, type ImageObject } from "../model";
import { mediaUrl } from "../../common/mediaUrl";

export function fitPicture(w: number, h: number, max = 420): { width: number; height: number } {
  const k = Math.min(1, max / Math.max(1, w), max / Math.max(1, h));
  return { width: Math.max(1, Math.round(w * k)), height: Math.max(1, Math.round(h * k)) };
}

export function naturalSize(src: string): Promise<{ w: number; h: number }> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve({ w: img.naturalWidth, h: img.naturalHeight });
    img.onerror = () => reject("Couldn't read that picture.");
    img.src = src;
  });
}

export interface PlaceContext {
  mediaBase?: string;
  objects: readonly CanvasObject[];
  press: { point: Pt; n: number } | null;
  centre: Pt;
  heights?: Heights;
}

export async function placePicture(
  stored: { key: string },
  c: PlaceContext,
): Promise<{ objects: CanvasObject[]; id: string } | null> {
  const nat = await naturalSize(mediaUrl(stored.key, c.mediaBase));
  const { width, height } = fitPicture(nat.w, nat.h);
  let x: number, y: number;
  if (c.press) {
    x = c.press.point[0] + 24 * c.press.n;
    y = c.press.point[1] + 24 * c.press.n;
    c.press.n++;
  } else {
    x = c.centre[0] - width / 2;
    y = c.centre[1] - height / 2;
  }
  const img: ImageObject = {
    id: newId("i"),
    type: "image",
    x,
    y,
    z: highestZ(c.objects) + 1,
    media: stored.key,
    width,
    height,
  };
  const at = c.press?.point ?? [x + width / 2, y + height / 2];
  const fold = foldAt(c.objects, at[0], at[1], c.heights);
  const objects = [...c.objects, img];
  return { objects: fold ? adopt(objects, fold.id, [img.id]) : objects, id: img.id };
}
