// Turns the markup model's path strings into PDF path operators.
import type { Point } from "../markup/types";
import { num } from "./format";

export interface PathOperators {
  readonly ops: readonly string[];
  /** End points and control points, for the bounding box. */
  readonly points: readonly Point[];
}

const TOKEN = /[MLQCZhvl]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g;

export function pathOperators(d: string): PathOperators {
  const tokens = d.match(TOKEN) ?? [];
  const ops: string[] = [];
  const points: Point[] = [];
  let i = 0;
  let command = "";
  let current: Point = { x: 0, y: 0 };
  let start: Point = { x: 0, y: 0 };
  const isNumber = (t: string | undefined) => t !== undefined && !/^[A-Za-z]$/.test(t);
  const take = (): number => Number(tokens[i++]);
  const pt = (p: Point) => `${num(p.x)} ${num(p.y)}`;
  const lineTo = (p: Point) => {
    ops.push(`${pt(p)} l`);
    points.push(p);
    current = p;
  };
  while (i < tokens.length) {
    if (!isNumber(tokens[i])) command = tokens[i++];
    else if (command === "") {
      i++; // numbers before any command mean nothing
      continue;
    }
    const enough = (n: number) => tokens.slice(i, i + n).length === n && tokens.slice(i, i + n).every(isNumber);
    switch (command) {
      case "M":
        if (!enough(2)) break;
        current = start = { x: take(), y: take() };
        ops.push(`${pt(current)} m`);
        points.push(current);
        command = "L";
        continue;
      case "L":
        if (!enough(2)) break;
        lineTo({ x: take(), y: take() });
        continue;
      case "l":
        if (!enough(2)) break;
        lineTo({ x: current.x + take(), y: current.y + take() });
        continue;
      case "h":
        if (!enough(1)) break;
        lineTo({ x: current.x + take(), y: current.y });
        continue;
      case "v":
        if (!enough(1)) break;
        lineTo({ x: current.x, y: current.y + take() });
        continue;
      case "C": {
        if (!enough(6)) break;
        const c1 = { x: take(), y: take() };
        const c2 = { x: take(), y: take() };
        const p = { x: take(), y: take() };
        ops.push(`${pt(c1)} ${pt(c2)} ${pt(p)} c`);
        points.push(c1, c2, p);
        current = p;
        continue;
      }
      case "Q": {
        if (!enough(4)) break;
        const q = { x: take(), y: take() };
        const p = { x: take(), y: take() };
        const p0 = current;
        const c1 = { x: p0.x + (2 / 3) * (q.x - p0.x), y: p0.y + (2 / 3) * (q.y - p0.y) };
        const c2 = { x: p.x + (2 / 3) * (q.x - p.x), y: p.y + (2 / 3) * (q.y - p.y) };
        ops.push(`${pt(c1)} ${pt(c2)} ${pt(p)} c`);
        points.push(q, p);
        current = p;
        continue;
      }
      case "Z":
        ops.push("h");
        current = start;
        command = "";
        continue;
    }
    // A command without its numbers: skip to the next command.
    while (i < tokens.length && isNumber(tokens[i])) i++;
    command = "";
  }
  return { ops, points };
}
