// Signature fields that carry a signature value.
import { PDFContext, PDFHexString, PDFName, PDFNull, PDFRef, PDFString } from "pdf-lib";
import { arrayOf, dictOf, name } from "./objects";

/** Full names of the form's signed signature fields, "Signature" for a field without a name. */
export function signedFieldNames(context: PDFContext): string[] {
  const catalog = dictOf(context, context.trailerInfo.Root);
  const form = dictOf(context, catalog?.get(name("AcroForm")));
  const fields = arrayOf(context, form?.get(name("Fields")));
  const names: string[] = [];
  const seen = new Set<PDFRef>();
  const walk = (entry: ReturnType<NonNullable<typeof fields>["get"]>, parentType: string | null, parentName: string) => {
    if (entry instanceof PDFRef) {
      if (seen.has(entry)) return;
      seen.add(entry);
    }
    const field = dictOf(context, entry);
    if (!field) return;
    const ft = field.get(name("FT"));
    const type = ft instanceof PDFName ? ft.asString() : parentType;
    const t = field.get(name("T"));
    const own = t instanceof PDFString || t instanceof PDFHexString ? t.decodeText() : null;
    const fullName = own === null ? parentName : parentName ? `${parentName}.${own}` : own;
    const v = field.get(name("V"));
    const value = v instanceof PDFRef ? context.lookup(v) : v;
    if (type === "/Sig" && value !== undefined && value !== PDFNull) names.push(fullName || "Signature");
    const kids = arrayOf(context, field.get(name("Kids")));
    for (let i = 0; i < (kids?.size() ?? 0); i++) walk(kids!.get(i), type, fullName);
  };
  for (let i = 0; i < (fields?.size() ?? 0); i++) walk(fields!.get(i), null, "");
  return names;
}
