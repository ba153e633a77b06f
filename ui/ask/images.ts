// Pictures a user adds to a question become PNG: a PNG file as it is, any
// other format drawn into a canvas and exported.

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new Error("Failed to read image file"));
    reader.readAsDataURL(file);
  });
}

/** The image as PNG bytes in base64. */
export async function imageToPng(file: File): Promise<string> {
  const url = await readAsDataUrl(file);
  if (url.startsWith("data:image/png;base64,")) return url.slice("data:image/png;base64,".length);
  const image = new Image();
  await new Promise<void>((resolve, reject) => {
    image.onload = () => resolve();
    image.onerror = () => reject(new Error("Failed to load image"));
    image.src = url;
  });
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const g = canvas.getContext("2d");
  if (!g) throw new Error("Canvas context unavailable");
  g.drawImage(image, 0, 0);
  return canvas.toDataURL("image/png").slice("data:image/png;base64,".length);
}
