// The engine patch that answers "not linearized" without parsing the file's first object.
import { describe, expect, it } from "vitest";
// @ts-ignore -- a plain module of the engine patch step
import { korviaMayBeLinearized } from "../../../tools/engine-patches/37-linearization-check.mjs";

const mayBeLinearized = korviaMayBeLinearized as (head: Uint8Array) => boolean;
const bytes = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

describe("looking for a linearization dictionary in a file's first bytes", () => {
  it.each([
    {
      name: "a linearization dictionary as the first object",
      head: "\n%\xe2\xe3\xcf\xd3\n12 0 obj\n<</Linearized 1/L 7345/O 14/E 2931/N 2/T 7071/H [ 482 141]>>\nendobj\n",
      expected: true,
    },
    { name: "the key as the last bytes", head: "\n1 0 obj\n<< /Linearized", expected: true },
    {
      name: "a page tree root as the first object",
      head: "\n1 0 obj\n<< /Type /Pages /Kids [2 0 R 3 0 R 4 0 R] /Count 3 >>\nendobj\n",
      expected: false,
    },
    { name: "the key cut off by the end of the bytes", head: "\n1 0 obj\n<< /Lineariz", expected: false },
    { name: "the key without its slash", head: "\n1 0 obj\n<< Linearized 1 >>", expected: false },
    { name: "the key in another case", head: "\n1 0 obj\n<< /linearized 1 >>", expected: false },
    { name: "no bytes", head: "", expected: false },
  ])("$name", ({ head, expected }) => {
    expect(mayBeLinearized(bytes(head))).toBe(expected);
  });
});
