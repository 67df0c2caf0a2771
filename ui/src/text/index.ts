// Shaped text: fonts, bidirectional layout, text box fitting and glyph outlines.
export { FONT_IDS, FONT_TABLE, SIGNATURE_STYLES, TEXT_BOX_FONTS, isSignatureFont, signatureFonts, type FontFile, type FontId } from "./fonts";
export { FontLoader, FontRegistry, type LoadedFont } from "./fontRegistry";
export { fetchedTextAssets, TextAssetError, type TextAssets } from "./textAssets";
export { configureTextAssets, fontVersion, fontsReady, loadFonts, subscribeFontLoads, textAssets } from "./textService";
export { LINE_HEIGHT_FACTOR, TEXT_PADDING, layoutText, measureTypedSignature, type PositionedGlyph, type TextLayout } from "./layout";
export { fitTextBox } from "./fitting";
export { GlyphOutlines, glyphOutlines, type TextPartGeometry } from "./glyphOutlines";
export { shapedTextDrawing } from "./shapedTextDrawing";
export { useFonts } from "./useFonts";
