// Opening a document checks that its last page can be found. Finding it walks the page tree up to
// that page, and in a flat tree (every page a kid of the root) that fetches and parses every page
// dictionary of the file before the first page can be shown: the open took time in proportion to
// the page count. When the root's /Count equals its number of kids and the last kid is a page
// dictionary, that page is where /Count says it is, so the walk is left out; any other tree, or a
// kid that cannot be read, takes the walk as before (and its recovery when the walk fails).
export default {
  name: "last-page-check",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "      } else if (numPages <= 1) {\n        return;\n      }\n§      await this.getPage(numPages - 1);",
      text: `      if (await korviaLastPageOfFlatTree(catalog, numPages)) {
        return;
      }
`,
    },
    {
      at: "§class Catalog {",
      text: `async function korviaLastPageOfFlatTree(catalog, numPages) {
  try {
    const root = catalog.toplevelPagesDict;
    const kids = root.getRaw("Kids");
    if (!Array.isArray(kids) || kids.length !== numPages || root.getRaw("Count") !== numPages) {
      return false;
    }
    const ref = kids[numPages - 1];
    if (!(ref instanceof Ref)) {
      return false;
    }
    const last = await catalog.xref.fetchAsync(ref);
    return last instanceof Dict && isName(last.getRaw("Type"), "Page") && !last.has("Kids");
  } catch {
    return false;
  }
}
`,
    },
  ],
};
