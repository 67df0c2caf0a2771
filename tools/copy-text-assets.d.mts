export interface TextAssetSource {
  from: string;
  licence: string;
  package: string;
}
export const FONT_SOURCES: Record<string, TextAssetSource>;
export const TEXT_ASSETS_DIR: string;
export function copyTextAssets(dir?: string): string;
