// How numbers, colours, dates and text strings are written into generated PDF content.
import type { ColorString } from "../markup/types";

/** Rounded to 3 decimals in the shortest plain decimal form; minus zero becomes "0". */
export function num(value: number): string {
  return String(round3(value));
}

/** The rounded value itself, for numbers placed in dictionaries. */
export function round3(value: number): number {
  const rounded = Math.round(value * 1000) / 1000;
  return Object.is(rounded, -0) || rounded === 0 ? 0 : rounded;
}

/** Red, green and blue of a colour string as three numbers from 0 to 1. */
export function colorComponents(color: ColorString): [number, number, number] {
  const match = /^#([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})$/.exec(color);
  if (!match) return [0, 0, 0];
  return [1, 2, 3].map((i) => round3(parseInt(match[i], 16) / 255)) as [number, number, number];
}

/** "r g b" in the number format. */
export function colorText(color: ColorString): string {
  return colorComponents(color).map(num).join(" ");
}

/** D:YYYYMMDDHHmmSSZ in UTC. */
export function pdfTimestamp(date: Date): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return (
    `D:${String(date.getUTCFullYear()).padStart(4, "0")}${two(date.getUTCMonth() + 1)}${two(date.getUTCDate())}` +
    `${two(date.getUTCHours())}${two(date.getUTCMinutes())}${two(date.getUTCSeconds())}Z`
  );
}

/** Four upper-case hexadecimal digits. */
export function hex4(value: number): string {
  return value.toString(16).toUpperCase().padStart(4, "0");
}
