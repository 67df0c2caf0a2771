// React views that draw shaped text: the registry once the fonts are loaded, asking for them and
// redrawing when a load completes.
import { useEffect, useSyncExternalStore } from "react";
import type { FontRegistry } from "./fontRegistry";
import type { FontId } from "./fonts";
import { fontVersion, fontsReady, loadFonts, subscribeFontLoads } from "./textService";

export function useFonts(ids: readonly FontId[]): FontRegistry | undefined {
  useSyncExternalStore(subscribeFontLoads, fontVersion, fontVersion);
  const registry = fontsReady(ids);
  const key = ids.join(",");
  useEffect(() => {
    if (registry) return;
    loadFonts(key.split(",") as FontId[]).catch((err: unknown) => console.warn("[text] font load failed", err));
  }, [registry, key]);
  return registry;
}
