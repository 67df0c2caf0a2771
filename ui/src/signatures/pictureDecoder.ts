// Decodes a picture in the web view: orientation from its EXIF data, reduced with high-quality
// smoothing to the bound, read back as sRGB pixels.
import { fitWithin, type PictureDecoder } from "./pictureCleanup";

export const browserPictureDecoder: PictureDecoder = async (bytes, bound) => {
  const bitmap = await createImageBitmap(new Blob([bytes as BlobPart]), { imageOrientation: "from-image" });
  try {
    const { width, height } = fitWithin(bitmap.width, bitmap.height, bound, bound);
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d", { colorSpace: "srgb", willReadFrequently: true });
    if (!context) throw new Error("No drawing surface for decoding.");
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = "high";
    context.drawImage(bitmap, 0, 0, width, height);
    const image = context.getImageData(0, 0, width, height, { colorSpace: "srgb" });
    return {
      width,
      height,
      data: image.data,
      release: () => {
        context.clearRect(0, 0, width, height);
        canvas.width = 0;
        canvas.height = 0;
      },
    };
  } finally {
    bitmap.close();
  }
};
