// The system pickers the Home screen asks the host for, and the image picker
// for covers, which reads the chosen picture in the page.

import { invokeHost } from "../app/api";

interface OpenOptions {
  title: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: { name: string; extensions: string[] }[];
}

function asList(picked: unknown): string[] {
  if (Array.isArray(picked)) return picked.filter((p): p is string => typeof p === "string" && p !== "");
  return typeof picked === "string" && picked !== "" ? [picked] : [];
}

/** The chosen paths; empty when the user cancelled. */
export async function openDialog(options: OpenOptions): Promise<string[]> {
  return asList(await invokeHost("plugin:dialog|open", { ...options }));
}

export const IMAGE_TYPES = ["image/png", "image/jpeg", "image/gif", "image/bmp", "image/webp"];

/** Lets the user pick one picture; its bytes in base64, or null when none was picked. */
export function pickImageBase64(): Promise<string | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = IMAGE_TYPES.join(",");
    input.addEventListener("change", () => {
      const file = input.files?.[0];
      if (!file) {
        resolve(null);
        return;
      }
      const reader = new FileReader();
      reader.onload = () => {
        const url = String(reader.result ?? "");
        resolve(url.slice(url.indexOf(",") + 1));
      };
      reader.onerror = () => reject(reader.error?.message ?? "The picture could not be read.");
      reader.readAsDataURL(file);
    });
    input.addEventListener("cancel", () => resolve(null));
    input.click();
  });
}
