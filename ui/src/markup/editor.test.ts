import { describe, expect, test } from "vitest";
import type { PageList } from "../document/pageRef";
import type { MarkupSelectionState } from "../document/editableDocument";
import { Store } from "../state/store";
import { commitTextBox, type MarkupDocument, type TextBoxEdit } from "./editor";
import type { FileAnnotation, FreeTextItem } from "./types";

const box = (id: string, text: string, origin?: string): FreeTextItem => ({
  id,
  kind: "freetext",
  color: "#e5322d",
  opacity: 1,
  rect: { x: 100, y: 600, w: 200, h: 22.9 },
  text,
  fontSize: 14,
  ...(origin === undefined ? {} : { origin }),
});
const fileBox: FileAnnotation = { ref: "7R", subtype: "FreeText", rect: { x: 100, y: 600, w: 200, h: 22.9 }, markup: box("f7R", "from the file", "7R") };

/** A document of one page carrying box "m1", counting its edit steps; `blocked` refuses every edit. */
function fakeDocument(blocked: string | null = null) {
  const doc = {
    pages: [{ kind: "source", id: "p1", source: "main", index: 0, rotation: 0, markup: { items: [box("m1", "old")], removed: [] } }] as PageList,
    steps: 0,
    markupSelection: new Store<MarkupSelectionState>({ current: null }),
    edit(change: (list: PageList) => PageList) {
      doc.pages = change(doc.pages);
      doc.steps += 1;
    },
    editBlockedReason: async () => blocked,
    transformOf: async () => [1, 0, 0, -1, 0, 792] as const,
    subscribe: () => () => {},
  };
  return doc;
}

const items = (doc: ReturnType<typeof fakeDocument>) => doc.pages[0].markup?.items ?? [];
const newBox: TextBoxEdit = { isNew: true, pageId: "p1", item: box("m9", "") };
const ownBox: TextBoxEdit = { isNew: false, target: { pageId: "p1", id: "m1" }, item: box("m1", "old") };
const fromFile: TextBoxEdit = { isNew: false, target: { pageId: "p1", id: "f7R", file: fileBox }, item: fileBox.markup as FreeTextItem };

describe("committing the text box editor", () => {
  test.each([
    { name: "a new box with blank text is dropped", edit: newBox, text: " \n ", steps: 0, texts: ["old"] },
    { name: "a new box with text is added", edit: newBox, text: "Hello", steps: 1, texts: ["old", "Hello"] },
    { name: "an existing box emptied is deleted", edit: ownBox, text: "", steps: 1, texts: [] },
    { name: "an existing box takes the new text", edit: ownBox, text: "new", steps: 1, texts: ["new"] },
    { name: "an unchanged text is no step", edit: ownBox, text: "old", steps: 0, texts: ["old"] },
    { name: "a file's box becomes an item", edit: fromFile, text: "edited", steps: 1, texts: ["old", "edited"] },
  ])("$name", async ({ edit, text, steps, texts }) => {
    const doc = fakeDocument();
    const toasts: string[] = [];
    const result = await commitTextBox(doc as unknown as MarkupDocument, edit, text, (t) => toasts.push(t));
    expect(toasts).toEqual([]);
    expect(doc.steps).toBe(steps);
    expect(items(doc).map((i) => (i.kind === "freetext" ? i.text : i.kind))).toEqual(texts);
    expect(result?.text ?? null).toBe(texts.includes(text) ? text : null);
  });

  test("deleting a file's box lists its annotation as removed", async () => {
    const doc = fakeDocument();
    expect(await commitTextBox(doc as unknown as MarkupDocument, fromFile, "", () => {})).toBeNull();
    expect(doc.pages[0].markup?.removed).toEqual(["7R"]);
    expect(doc.steps).toBe(1);
  });

  test("the item made from a file's box keeps the annotation as its origin", async () => {
    const doc = fakeDocument();
    await commitTextBox(doc as unknown as MarkupDocument, fromFile, "edited", () => {});
    expect(items(doc)[1]).toMatchObject({ kind: "freetext", text: "edited", origin: "7R" });
  });

  test.each([
    { name: "a new box", edit: newBox },
    { name: "an existing box", edit: ownBox },
  ])("a refused edit of $name changes nothing and tells the user why", async ({ edit }) => {
    const doc = fakeDocument("“locked.pdf” is encrypted.");
    const toasts: string[] = [];
    expect(await commitTextBox(doc as unknown as MarkupDocument, edit, "new", (t) => toasts.push(t))).toEqual(
      edit.isNew ? null : expect.objectContaining({ text: "old" }),
    );
    expect(doc.steps).toBe(0);
    expect(toasts).toEqual(["“locked.pdf” is encrypted."]);
  });
});
