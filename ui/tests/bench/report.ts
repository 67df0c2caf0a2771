// Figures of a benchmark: medians beside their targets, one line each. Lines go to the file named
// by $KORVIA_BENCH_OUT (the shell wrapper prints it after the run) and to the console.

import { appendFileSync } from "node:fs";

export function median(values: readonly number[]): number {
  if (values.length === 0) return Number.NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

export function fixed(value: number, digits = 1): string {
  return Number.isFinite(value) ? value.toFixed(digits) : "NaN";
}

export type Comparison = ">=" | "<=" | "<";

export interface Target {
  compare: Comparison;
  limit: number;
  /** How the limit was derived, e.g. "1/4 of raw disk"; printed before the limit. */
  basis?: string;
}

export function meets(value: number, target: Target): boolean {
  if (!Number.isFinite(value) || !Number.isFinite(target.limit)) return false;
  switch (target.compare) {
    case ">=":
      return value >= target.limit;
    case "<=":
      return value <= target.limit;
    case "<":
      return value < target.limit;
  }
}

export interface Figure {
  name: string;
  /** One value per run; the median is reported, with min and max when there are several. */
  samples: readonly number[];
  digits?: number;
  /** Figures measured in the same run for comparison, e.g. { "raw disk": 2400.1 }. */
  beside?: Record<string, number>;
  target?: Target;
  note?: string;
}

export function formatFigure(figure: Figure): string {
  const digits = figure.digits ?? 1;
  const value = median(figure.samples);
  let line = `${figure.name} median=${fixed(value, digits)}`;
  if (figure.samples.length > 1) {
    line += ` min=${fixed(Math.min(...figure.samples), digits)}`;
    line += ` max=${fixed(Math.max(...figure.samples), digits)}`;
  }
  line += ` runs=${figure.samples.length}`;
  const inside: string[] = Object.entries(figure.beside ?? {}).map(
    ([label, number]) => `${label} ${fixed(number, digits)}`,
  );
  if (figure.target) {
    const { compare, limit, basis } = figure.target;
    const verdict = meets(value, figure.target) ? "ok" : "MISSED";
    inside.push(`target ${compare} ${basis ? `${basis} = ` : ""}${fixed(limit, digits)}: ${verdict}`);
  }
  if (figure.note) inside.push(figure.note);
  return inside.length ? `${line} (${inside.join("; ")})` : line;
}

function emit(line: string): void {
  const out = process.env.KORVIA_BENCH_OUT;
  if (out) appendFileSync(out, `${line}\n`);
  console.log(line);
}

/** A line of its own in the report, for a figure that could not be measured on this machine. */
export function reportNote(line: string): void {
  emit(line);
}

export function report(figure: Figure): void {
  emit(formatFigure(figure));
}
