#!/usr/bin/env node
// Copies the text assets into the UI's static files (ui/public/text/): the seven fonts text boxes and
// typed signatures are shaped with, their licences, and HarfBuzz's subsetting module used by the PDF
// writer. The fonts come from Debian's font packages and from pinned npm packages; nothing is
// fetched here. Copies only what changed, so running it twice does nothing.
import { copyFileSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const modules = join(root, "ui/node_modules");
const NOTO = "/usr/share/fonts/truetype/noto";
const AMIRI = "/usr/share/fonts/opentype/fonts-hosny-amiri";

/** The shipped font files by their asset name, with the licence that travels with each. */
export const FONT_SOURCES = {
  "NotoSans-Regular.ttf": { from: join(NOTO, "NotoSans-Regular.ttf"), licence: "/usr/share/doc/fonts-noto-core/copyright", package: "Debian fonts-noto-core" },
  "NotoSansArabic-Regular.ttf": { from: join(NOTO, "NotoSansArabic-Regular.ttf"), licence: "/usr/share/doc/fonts-noto-core/copyright", package: "Debian fonts-noto-core" },
  "NotoSansCoptic-Regular.ttf": { from: join(NOTO, "NotoSansCoptic-Regular.ttf"), licence: "/usr/share/doc/fonts-noto-core/copyright", package: "Debian fonts-noto-core" },
  "Amiri-Regular.ttf": { from: join(AMIRI, "Amiri-Regular.ttf"), licence: "/usr/share/doc/fonts-hosny-amiri/copyright", package: "Debian fonts-hosny-amiri" },
  "GreatVibes-Regular.ttf": { from: join(modules, "@expo-google-fonts/great-vibes/400Regular/GreatVibes_400Regular.ttf"), licence: join(modules, "@expo-google-fonts/great-vibes/LICENSE_FONT"), package: "@expo-google-fonts/great-vibes" },
  "Caveat-Regular.ttf": { from: join(modules, "@expo-google-fonts/caveat/400Regular/Caveat_400Regular.ttf"), licence: join(modules, "@expo-google-fonts/caveat/LICENSE_FONT"), package: "@expo-google-fonts/caveat" },
  "ArefRuqaa-Regular.ttf": { from: join(modules, "@expo-google-fonts/aref-ruqaa/400Regular/ArefRuqaa_400Regular.ttf"), licence: join(modules, "@expo-google-fonts/aref-ruqaa/LICENSE_FONT"), package: "@expo-google-fonts/aref-ruqaa" },
};

const OTHER_SOURCES = {
  "hb-subset.wasm": { from: join(modules, "harfbuzzjs/dist/harfbuzz-subset.wasm"), licence: join(modules, "harfbuzzjs/LICENSE"), package: "harfbuzzjs" },
};

export const TEXT_ASSETS_DIR = join(root, "ui/public/text");

function copyIfChanged(from, to) {
  if (!existsSync(from)) {
    throw new Error(`${from} is missing; run tools/install-deps.sh to install the font packages.`);
  }
  if (existsSync(to)) {
    const a = statSync(from);
    const b = statSync(to);
    if (a.size === b.size && a.mtimeMs <= b.mtimeMs) return;
  }
  copyFileSync(from, to);
}

/** Copies every text asset into `dir` (the UI's public text folder unless given). */
export function copyTextAssets(dir = TEXT_ASSETS_DIR) {
  mkdirSync(join(dir, "licences"), { recursive: true });
  const notes = [];
  for (const [name, source] of Object.entries({ ...FONT_SOURCES, ...OTHER_SOURCES })) {
    copyIfChanged(source.from, join(dir, name));
    const licenceName = `${source.package.replace(/^Debian /, "").replace(/[@/]/g, "_").replace(/^_/, "")}.txt`;
    copyIfChanged(source.licence, join(dir, "licences", licenceName));
    notes.push(`${name}: ${source.package}, licence in licences/${licenceName}`);
  }
  const readme = `${notes.join("\n")}\n`;
  const readmePath = join(dir, "licences", "SOURCES.txt");
  if (!existsSync(readmePath) || readFileSync(readmePath, "utf8") !== readme) writeFileSync(readmePath, readme);
  if (!existsSync(join(dir, ".gitignore"))) writeFileSync(join(dir, ".gitignore"), "*\n");
  return dir;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  try {
    copyTextAssets();
  } catch (err) {
    console.error(`copy-text-assets: ${err instanceof Error ? err.message : err}`);
    process.exit(1);
  }
}
