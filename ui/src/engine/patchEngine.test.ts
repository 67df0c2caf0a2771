import { describe, expect, test } from "vitest";
import { PatchError, applyPatches } from "../../../tools/patch-engine.mjs";

const patch = (name: string, ...insertions: { at: string; text: string }[]) => ({ name, file: "pdf.worker.mjs", insertions });

describe("engine patch step", () => {
  test("insertions land at their marks, located in the original text, earlier patches first", () => {
    const source = "function f() {\n  return a;\n}\n";
    const out = applyPatches(source, [
      patch("one", { at: "function f() {\n§", text: "  first();\n" }, { at: "  return a;\n§}", text: "  // end\n" }),
      patch("two", { at: "function f() {\n§", text: "  second();\n" }),
    ]);
    expect(out).toBe("function f() {\n  first();\n  second();\n  return a;\n  // end\n}\n");
  });

  test.each([
    { name: "a missing anchor", at: "nowhere§", message: 'Patch "p": anchor not found in pdf.worker.mjs:\nnowhere' },
    { name: "an anchor found twice", at: "a§", message: 'Patch "p": anchor occurs more than once in pdf.worker.mjs:\na' },
    { name: "no insertion mark", at: "b", message: 'Patch "p" insertion 1: "at" needs exactly one §.' },
  ])("stops on $name, naming the patch and the anchor", ({ at, message }) => {
    expect(() => applyPatches("a b a", [patch("p", { at, text: "x" })])).toThrow(new PatchError(message));
  });
});
