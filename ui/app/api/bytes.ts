// Commands whose body is raw bytes instead of an argument object. Today one:
// `media_put` stores the bytes under the extension its header names.

import { invoke } from "../bridge";
import type { StoredMedia } from "./records";

export const bytesCommands = ["media_put"] as const;

/** Stores bytes in the media store; `ext` is the file extension without its dot. */
export function putMedia(bytes: Uint8Array, ext: string): Promise<StoredMedia> {
  return invoke<StoredMedia>("media_put", bytes, { headers: { "x-ext": ext } });
}
