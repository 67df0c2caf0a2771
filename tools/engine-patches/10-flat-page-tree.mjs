// Finding a page walks the page tree from its root, and a flat tree (every page a kid of the root,
// as many producers write it) is walked kid by kid up to the page: reading every page's text was
// quadratic in the page count. While every kid before the page is known to hold one page, the kid
// at the page's index is the page itself when it is a page dictionary; otherwise the walk decides.
export default {
  name: "flat-page-tree",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "  async getPageDict(pageIndex) {\n§    const nodesToVisit = [this.toplevelPagesDict];\n",
      text: `    const korviaPage = await korviaFlatTreePage(this, pageIndex);
    if (korviaPage) {
      return korviaPage;
    }
`,
    },
    {
      at: "§class Catalog {",
      text: `async function korviaFlatTreePage(catalog, pageIndex) {
  const kids = catalog.toplevelPagesDict.getRaw("Kids");
  if (!Array.isArray(kids) || !(pageIndex < kids.length)) {
    return null;
  }
  let single = catalog.korviaSingleKids ?? 0;
  while (single < pageIndex && kids[single] instanceof Ref && catalog.pageKidsCountCache.get(kids[single]) === 1) {
    single++;
  }
  catalog.korviaSingleKids = single;
  const ref = kids[pageIndex];
  if (single < pageIndex || !(ref instanceof Ref)) {
    return null;
  }
  const obj = await (catalog.pageDictCache.get(ref) || catalog.xref.fetchAsync(ref));
  if (!(obj instanceof Dict)) {
    return null;
  }
  let type = obj.getRaw("Type");
  if (type instanceof Ref) {
    type = await catalog.xref.fetchAsync(type);
  }
  if (!isName(type, "Page") && obj.has("Kids")) {
    return null;
  }
  if (!catalog.pageKidsCountCache.has(ref)) {
    catalog.pageKidsCountCache.put(ref, 1);
  }
  if (!catalog.pageIndexCache.has(ref)) {
    catalog.pageIndexCache.put(ref, pageIndex);
  }
  return [obj, ref];
}
`,
    },
  ],
};
