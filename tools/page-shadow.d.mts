export const SHADOWS: readonly { offsetY: number; blur: number; alpha: number }[];
export const EDGE: number;
export const INSIDE: number;
export const SIZE: number;
export const OUTPUT: URL;
export function normalCdf(x: number): number;
export function shadowAlpha(x: number, y: number): number;
export function pageShadowPng(): Buffer;
