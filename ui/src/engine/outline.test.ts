import { expect, test } from "vitest";
import { outlineFrom, type DestinationResolver, type EngineOutlineEntry } from "./outline";

const pageRef = { num: 7, gen: 0 };
const resolver: DestinationResolver = {
  async destination(name) {
    if (name === "broken") throw new Error("bad name tree");
    return name === "known" ? [pageRef, { name: "Fit" }] : name === "empty" ? [] : null;
  },
  async pageIndex(ref) {
    if (ref === pageRef) return 4;
    throw new Error("not a page");
  },
};

const entry = (title: string, dest: EngineOutlineEntry["dest"], items: EngineOutlineEntry[] = []): EngineOutlineEntry => ({ title, dest, items });

test("destinations resolve to 1-based pages or null", async () => {
  const outline = await outlineFrom(
    [
      entry("index", [2, { name: "XYZ" }]),
      entry("named", "known", [entry("child", [pageRef])]),
      entry("missing name", "nowhere"),
      entry("empty", "empty"),
      entry("no destination", null),
      entry("unresolvable reference", [{ num: 99, gen: 0 }]),
      entry("failing lookup", "broken"),
    ],
    resolver,
  );
  expect(outline).toEqual([
    { title: "index", page: 3, children: [] },
    { title: "named", page: 5, children: [{ title: "child", page: 5, children: [] }] },
    { title: "missing name", page: null, children: [] },
    { title: "empty", page: null, children: [] },
    { title: "no destination", page: null, children: [] },
    { title: "unresolvable reference", page: null, children: [] },
    { title: "failing lookup", page: null, children: [] },
  ]);
});
