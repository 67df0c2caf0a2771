// Small helpers over the PDF object library.
import { PDFArray, PDFContext, PDFDict, PDFName, PDFNumber, PDFObject, PDFRef } from "pdf-lib";
import type { AnnotationRef } from "../markup/types";
import { round3 } from "./format";

export const name = (value: string): PDFName => PDFName.of(value);

/** A number rounded to 3 decimals. */
export const number = (value: number): PDFNumber => PDFNumber.of(round3(value));

export function numberArray(context: PDFContext, values: readonly number[]): PDFArray {
  const array = PDFArray.withContext(context);
  for (const v of values) array.push(number(v));
  return array;
}

/** The AnnotationRef form: "12R", or "7R2" when the generation is not 0. */
export function annotationRef(ref: PDFRef): AnnotationRef {
  return `${ref.objectNumber}R${ref.generationNumber === 0 ? "" : ref.generationNumber}`;
}

/** The dictionary an object is or points at, or null. */
export function dictOf(context: PDFContext, object: PDFObject | undefined): PDFDict | null {
  const resolved = object instanceof PDFRef ? context.lookup(object) : object;
  return resolved instanceof PDFDict ? resolved : null;
}

export function arrayOf(context: PDFContext, object: PDFObject | undefined): PDFArray | null {
  const resolved = object instanceof PDFRef ? context.lookup(object) : object;
  return resolved instanceof PDFArray ? resolved : null;
}

export function numberOf(context: PDFContext, object: PDFObject | undefined): number | null {
  const resolved = object instanceof PDFRef ? context.lookup(object) : object;
  return resolved instanceof PDFNumber ? resolved.asNumber() : null;
}
