// Lays out and draws shaped text in the browser: fonts come over HTTP from the UI's assets, the
// shaping module's WebAssembly from beside its module.
import { configureTextAssets, fetchedTextAssets, glyphOutlines, layoutText, loadFonts, TEXT_BOX_FONTS } from "../../../src/text";

const out = document.getElementById("out") as HTMLDivElement;
const canvas = document.getElementById("canvas") as HTMLCanvasElement;

async function main(): Promise<void> {
  configureTextAssets(fetchedTextAssets(new URL("/", location.href)));
  const registry = await loadFonts();
  const abc = layoutText(registry, "abc", 14, 200);
  const arabic = layoutText(registry, "مرحبا Korvia 2025 بك", 14, 300);
  const rect = { x: 0, y: 0, w: 400, h: 60 };
  const path = glyphOutlines({ rect, rotation: 0, text: "مرحبا Korvia 2025 ⲡⲓⲛⲟⲩϯ", size: 24, fonts: TEXT_BOX_FONTS }) ?? "";
  const context = canvas.getContext("2d") as CanvasRenderingContext2D;
  // User space is y up with the box at the canvas's top-left.
  context.setTransform(1, 0, 0, -1, 0, 60);
  context.fillStyle = "#000000";
  context.fill(new Path2D(path));
  out.textContent = JSON.stringify({
    abcHeight: abc.height,
    arabicText: arabic.glyphs.map((g) => g.text).join(""),
    fonts: [...new Set(arabic.glyphs.map((g) => g.font))].sort(),
    pathLength: path.length,
  });
}

main().catch((err: unknown) => {
  out.textContent = `error: ${err instanceof Error ? err.message : String(err)}`;
});
