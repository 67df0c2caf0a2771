// The markup of one page in the page view: the drawing, the hit targets, the selection frame with
// its handles, drags that move or resize, and the drawing surface of the pointer tools.
import { useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { EditableDocument } from "../document/editableDocument";
import type { PageRef } from "../document/pageRef";
import { viewRotationOf } from "../document/viewTransform";
import type { TextBaseline } from "../engine";
import { snapMovedSignature } from "../signatures/placement";
import { useStore } from "../state/useStore";
import { signatureFonts } from "../text/fonts";
import { moveItem, resizeItem, type Handle } from "./editing";
import { NoteEditor } from "../text/NoteEditor";
import { noteCardPosition } from "../text/editorPlacement";
import { TextBoxEditor } from "../text/TextBoxEditor";
import { fontsReady, loadFonts } from "../text/textService";
import { boxFrame } from "./boxFrame";
import { useMessages } from "../state/views/MessagesContext";
import { addMarkup, commitTextBox, select, updateMarkup, updateSelected, type TextBoxEdit } from "./editor";
import { boundingBox } from "./geometry";
import { HitTargets } from "./HitTargets";
import { applyMatrix, mapRect } from "./matrix";
import { MarkupOverlay, svgMatrix } from "./MarkupOverlay";
import { fileSelectionId, refsToHide, resolveSelection } from "./pageMarkup";
import { SelectionFrame } from "./SelectionFrame";
import { SignatureSurface } from "./SignatureSurface";
import type { TextDrawing } from "./textDrawing";
import { isPointerTool, type MarkupToolStore } from "./toolState";
import { ToolSurface } from "./ToolSurface";
import { MARKUP_SUBTYPES, type FileAnnotation, type FreeTextItem, type MarkupItem, type Matrix, type SignatureItem } from "./types";

/** A press must travel this far (screen pixels) before it drags. */
const DRAG_THRESHOLD = 3;

export interface MarkupLayerProps {
  readonly doc: EditableDocument;
  readonly tools: MarkupToolStore;
  readonly entry: PageRef;
  /** Tile size in CSS pixels and CSS pixels per view unit. */
  readonly width: number;
  readonly height: number;
  readonly cssScale: number;
  readonly hideMarkup: boolean;
  readonly text?: TextDrawing;
}

interface Drag {
  readonly pointerId: number;
  readonly x: number;
  readonly y: number;
  readonly item: MarkupItem;
  readonly handle: Handle | null;
  readonly change: (item: MarkupItem, dx: number, dy: number) => MarkupItem;
}

function scaled(m: Matrix, s: number): Matrix {
  return [m[0] * s, m[1] * s, m[2] * s, m[3] * s, m[4] * s, m[5] * s];
}

function usePageData(doc: EditableDocument, entry: PageRef) {
  const [view, setView] = useState<{ entry: PageRef; matrix: Matrix; userUnit: number } | null>(null);
  const [files, setFiles] = useState<readonly FileAnnotation[]>([]);
  useEffect(() => {
    let live = true;
    Promise.all([doc.transformOf(entry), doc.geometryOf(entry)]).then(
      ([matrix, geometry]) => live && setView({ entry, matrix, userUnit: geometry.userUnit > 0 ? geometry.userUnit : 1 }),
      (error: unknown) => console.error("[markup] page transform", error),
    );
    return () => {
      live = false;
    };
  }, [doc, entry]);
  const source = entry.kind === "source" ? `${entry.source}:${entry.index}` : "blank";
  useEffect(() => {
    let live = true;
    doc.annotationsOf(entry).then(
      (list) => live && setFiles(list.filter((f) => MARKUP_SUBTYPES.has(f.subtype))),
      () => live && setFiles([]),
    );
    return () => {
      live = false;
    };
    // The annotations belong to the source page, not to this version of the entry.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [doc, source]);
  return { view, files };
}

/** The text baselines of the entry's source page, fetched only while `wanted`; empty until known. */
function useTextBaselines(doc: EditableDocument, entry: PageRef, wanted: boolean): readonly TextBaseline[] {
  const source = entry.kind === "source" ? `${entry.source}:${entry.index}` : "blank";
  const [known, setKnown] = useState<{ source: string; list: readonly TextBaseline[] } | null>(null);
  const have = known?.source === source;
  useEffect(() => {
    if (!wanted || have) return;
    const n = doc.pages.findIndex((p) => p.id === entry.id) + 1;
    if (n === 0) return;
    let live = true;
    doc.getTextBaselines(n).then(
      (list) => live && setKnown({ source, list }),
      () => live && setKnown({ source, list: [] }),
    );
    return () => {
      live = false;
    };
    // The baselines belong to the source page, not to this version of the entry.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [doc, source, wanted, have]);
  return have ? known.list : [];
}

/** A moved signature snaps onto the text; typed art only once its fonts say where its baseline is. */
function snapMoved(item: MarkupItem, baselines: readonly TextBaseline[]): MarkupItem {
  if (item.kind !== "signature") return item;
  const registry = item.art.type === "text" ? fontsReady(signatureFonts(item.art.font)) : undefined;
  return snapMovedSignature(item, baselines, registry);
}

export function MarkupLayer(props: MarkupLayerProps) {
  const { doc, tools, entry, width, height, cssScale, hideMarkup, text } = props;
  const { showToast } = useMessages();
  const settings = useStore(tools);
  const selection = useStore(doc.markupSelection).current;
  const { view, files } = usePageData(doc, entry);
  const [drag, setDrag] = useState<Drag | null>(null);
  const [preview, setPreview] = useState<MarkupItem | null>(null);
  const moved = useRef(false);
  // A note made by the Note tool takes the keyboard focus in its editor.
  const [focusNote, setFocusNote] = useState<string | null>(null);
  // The text box open in the text box editor, as it is while typing.
  const [textEdit, setTextEdit] = useState<TextBoxEdit | null>(null);
  const root = useRef<HTMLDivElement>(null);
  // Drags capture the pointer here: the picked target may be replaced while the drag goes on.
  const surface = useRef<SVGSVGElement>(null);

  const items = entry.markup?.items ?? [];
  const mine = selection?.pageId === entry.id ? resolveSelection([entry], selection) : null;
  const selectedItem = mine?.item ?? null;
  const isOwn = selectedItem !== null && items.some((i) => i.id === selectedItem.id);
  const draggedId = drag && moved.current ? drag.item.id : null;
  const editedId = textEdit?.item.id ?? null;
  const placing = settings.open && settings.tool === "signature" ? settings.signatureArt : null;
  const baselines = useTextBaselines(doc, entry, placing !== null || selectedItem?.kind === "signature");
  // Read when a drag moves, which may start before the baselines arrive.
  const baselinesNow = useRef(baselines);
  baselinesNow.current = baselines;

  // The converted item of a selected file annotation is drawn here while the page leaves it out;
  // the box in the text box editor is the editor's to show.
  const drawn = useMemo(() => {
    let list = items;
    if (selectedItem && !isOwn) list = [...list, selectedItem];
    return draggedId || editedId ? list.filter((i) => i.id !== draggedId && i.id !== editedId) : list;
  }, [items, selectedItem, isOwn, draggedId, editedId]);

  const hitItems = useMemo(() => (selectedItem && !isOwn ? [...items, selectedItem] : items), [items, selectedItem, isOwn]);
  const hidden = useMemo(() => refsToHide(entry), [entry]);
  const fileTargets = useMemo(
    () => files.filter((f) => !hidden.has(f.ref) && !(mine?.file?.ref === f.ref && selectedItem)),
    [files, hidden, mine, selectedItem],
  );

  useEffect(() => {
    if (!drag) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      setDrag(null);
      setPreview(null);
    };
    window.addEventListener("keydown", onKey, { capture: true });
    return () => window.removeEventListener("keydown", onKey, { capture: true });
  }, [drag]);

  if (hideMarkup || !view || view.entry.kind !== entry.kind) return null;
  const css = scaled(view.matrix, cssScale);
  const interactive = !settings.open || settings.tool === "select";
  const pointerTool = settings.open && isPointerTool(settings.tool);

  const startDrag = (event: ReactPointerEvent<SVGElement>, item: MarkupItem | null, handle: Handle | null) => {
    if (!item) return;
    (surface.current ?? event.currentTarget).setPointerCapture(event.pointerId);
    moved.current = false;
    const viewMatrix = view.matrix;
    const change = handle
      ? (i: MarkupItem, dx: number, dy: number) => resizeItem(i, handle, dx, dy, viewMatrix)
      : (i: MarkupItem, dx: number, dy: number) => snapMoved(moveItem(i, dx, dy, viewMatrix), baselinesNow.current);
    setDrag({ pointerId: event.pointerId, x: event.clientX, y: event.clientY, item, handle, change });
  };

  const onItemDown = (item: MarkupItem, event: ReactPointerEvent<SVGElement>) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.preventDefault();
    select(doc, { pageId: entry.id, id: item.id });
    startDrag(event, item, null);
  };

  const onFileDown = (file: FileAnnotation, event: ReactPointerEvent<SVGElement>) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.preventDefault();
    select(doc, { pageId: entry.id, id: fileSelectionId(file.ref), file });
    startDrag(event, file.markup, null);
  };

  const onHandleDown = (handle: Handle, event: ReactPointerEvent<SVGElement>) => {
    if (event.button !== 0 || !selectedItem) return;
    event.stopPropagation();
    event.preventDefault();
    startDrag(event, selectedItem, handle);
  };

  const delta = (event: { clientX: number; clientY: number }, d: Drag) => ({
    dx: (event.clientX - d.x) / cssScale,
    dy: (event.clientY - d.y) / cssScale,
  });

  const onPointerMove = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (!drag || drag.pointerId !== event.pointerId) return;
    if (!moved.current && Math.hypot(event.clientX - drag.x, event.clientY - drag.y) < DRAG_THRESHOLD) return;
    moved.current = true;
    const { dx, dy } = delta(event, drag);
    setPreview(drag.change(drag.item, dx, dy));
  };

  const onPointerUp = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (!drag || drag.pointerId !== event.pointerId) return;
    const { dx, dy } = delta(event, drag);
    const commit = moved.current;
    setDrag(null);
    setPreview(null);
    moved.current = false;
    if (commit) void updateSelected(doc, (item) => drag.change(item, dx, dy), showToast);
  };

  const onPointerCancel = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (!drag || drag.pointerId !== event.pointerId) return;
    setDrag(null);
    setPreview(null);
    moved.current = false;
  };

  const onTextBox = (item: FreeTextItem) => {
    const open = () => setTextEdit({ isNew: true, pageId: entry.id, item });
    // The editor measures with the text-box fonts; it opens even when they fail to load.
    loadFonts().then(open, open);
  };

  const onTextCommit = (edit: TextBoxEdit, text: string) => {
    setTextEdit(null);
    void commitTextBox(doc, edit, text, showToast).then((item) => {
      if (!item || !edit.isNew) return;
      tools.set({ tool: "select" });
      select(doc, { pageId: entry.id, id: item.id });
    });
  };

  // The first press of a double click selected the item under the pointer.
  const onDoubleClick = () => {
    if (!interactive || !selectedItem || !selection) return;
    if (selectedItem.kind === "freetext") {
      const item = selectedItem;
      const open = () => setTextEdit({ isNew: false, target: selection, item });
      loadFonts().then(open, open);
    } else if (selectedItem.kind === "note") {
      setFocusNote(selectedItem.id);
    }
  };

  const onToolItem = (item: MarkupItem, gesture: "shape" | "ink" | "note") => {
    void addMarkup(doc, [{ pageId: entry.id, item }], showToast).then((done) => {
      if (!done || gesture === "ink") return;
      tools.set({ tool: "select" });
      select(doc, { pageId: entry.id, id: item.id });
      if (item.kind === "note") setFocusNote(item.id);
    });
  };

  const onPlaceSignature = (item: SignatureItem) => {
    void addMarkup(doc, [{ pageId: entry.id, item }], showToast).then((done) => {
      if (!done) return;
      tools.set({ tool: "select", signatureArt: null });
      select(doc, { pageId: entry.id, id: item.id });
    });
  };

  const frameItem = preview ?? selectedItem;
  return (
    <div
      ref={root}
      className={`markup-layer${interactive ? " interactive" : ""}`}
      data-page-id={entry.id}
      data-view-rotation={viewRotationOf(view.matrix)}
    >
      <MarkupOverlay items={drawn} matrix={css} width={width} height={height} text={text} />
      {preview && <MarkupOverlay items={[preview]} matrix={css} width={width} height={height} text={text} />}
      <svg
        ref={surface}
        className="markup-overlay markup-interactive"
        width={width}
        height={height}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerCancel}
        onDoubleClick={onDoubleClick}
      >
        {interactive && (
          <g transform={svgMatrix(css)}>
            <HitTargets items={hitItems} files={fileTargets} pixelsPerUnit={Math.hypot(css[0], css[1])} onItemDown={onItemDown} onFileDown={onFileDown} />
          </g>
        )}
        {interactive && frameItem && (
          <SelectionFrame item={frameItem} css={css} viewRotation={viewRotationOf(view.matrix)} onHandleDown={onHandleDown} />
        )}
      </svg>
      {!pointerTool && selectedItem?.kind === "note" && !drag && (
        <NoteEditor
          key={`${entry.id}:${selectedItem.id}`}
          text={selectedItem.text}
          {...noteCardPlace(selectedItem, css, width, height)}
          focus={focusNote === selectedItem.id}
          onFocused={() => setFocusNote(null)}
          onStore={(text) =>
            void updateMarkup(doc, { pageId: entry.id, id: selectedItem.id, ...(mine?.file ? { file: mine.file } : {}) }, (item) =>
              item.kind === "note" && item.text !== text ? { ...item, text } : item,
            showToast,
            )
          }
          onEscape={() => select(doc, null)}
        />
      )}
      {textEdit && (
        <TextBoxEditor
          key={textEdit.item.id}
          item={textEdit.item}
          centre={boxCentre(textEdit.item, css)}
          scale={Math.hypot(css[0], css[1])}
          viewRotation={viewRotationOf(view.matrix)}
          onChange={(item) => setTextEdit((edit) => edit && { ...edit, item })}
          onCommit={(text) => onTextCommit(textEdit, text)}
        />
      )}
      {placing && (
        <SignatureSurface
          art={placing}
          view={view.matrix}
          page={{ viewWidth: width / cssScale, viewHeight: height / cssScale }}
          cssScale={cssScale}
          baselines={viewRotationOf(view.matrix) === 0 ? baselines : []}
          text={text}
          onPlace={onPlaceSignature}
        />
      )}
      {pointerTool && settings.tool !== "signature" && (
        <ToolSurface
          tool={settings.tool}
          settings={settings}
          view={view.matrix}
          page={{ viewWidth: width / cssScale, viewHeight: height / cssScale }}
          cssScale={cssScale}
          userUnit={view.userUnit}
          onItem={onToolItem}
          onTextBox={onTextBox}
        />
      )}
    </div>
  );
}

/** The screen centre of a text box's frame in the layer. */
function boxCentre(item: FreeTextItem, css: Matrix) {
  const frame = boxFrame(item.rect, item.rotation);
  return applyMatrix(css, applyMatrix(frame.toUser, { x: frame.W / 2, y: frame.H / 2 }));
}

/** Where a note's card sits: beside its icon, inside the page. */
function noteCardPlace(note: MarkupItem, css: Matrix, width: number, height: number) {
  const icon = mapRect(css, boundingBox(note));
  return noteCardPosition({ left: icon.x, top: icon.y, right: icon.x + icon.w }, { width, height });
}
