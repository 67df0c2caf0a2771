// The selectable text overlay: one element per text item, put in logical reading order so that
// selecting and copying follow it, with per-character glyph positions where the engine gave them.
import "./textLayer.css";
import { charPositions } from "./charPositions";
import { pdfjs, type PDFPageProxy } from "./pdfjs";
import { followSelectionEnd } from "./selectionEnd";
import { isTextItem } from "./textItems";
import type { PageTextContent } from "./documentEngine";
import type { TextLayerTask } from "./types";

/** A text element of the overlay; charPositions holds x0, x1 per character in user space. */
export interface RunElement extends HTMLElement {
  charPositions?: readonly number[];
}

const FALLBACK_STYLE = { fontFamily: "sans-serif", ascent: 0.8, descent: -0.2, vertical: false };

interface TextLayerParams {
  load: () => Promise<[PDFPageProxy, PageTextContent]>;
  scale: number;
  container: HTMLElement;
  extraRotation: number;
}

/**
 * The overlay's text as a stream of one chunk, made here rather than by the engine's layer. Handed a
 * plain object, the layer wraps it in a stream whose source function closes over the layer itself,
 * and WebKit never collects a stream whose source leads back to it: every overlay built that way
 * stayed in memory with its page's elements. This function's scope holds the chunk alone.
 */
function singleChunkStream<T>(chunk: T): ReadableStream<T> {
  return new ReadableStream<T>({
    start(controller) {
      controller.enqueue(chunk);
      controller.close();
    },
  });
}

function isAbort(err: unknown): boolean {
  return (err as { name?: string } | null)?.name === "AbortException";
}

export function buildTextLayer({ load, scale, container, extraRotation }: TextLayerParams): TextLayerTask {
  const runElements: (HTMLElement | undefined)[] = [];
  let cancelled = false;
  let layer: InstanceType<typeof pdfjs.TextLayer> | null = null;
  let page: PDFPageProxy | null = null;
  let currentScale = scale;

  const viewportAt = (p: PDFPageProxy, s: number) =>
    p.getViewport({ scale: s, rotation: (((p.rotate + extraRotation) % 360) + 360) % 360 });
  const setScale = (s: number, p: PDFPageProxy) => {
    container.style.setProperty("--scale-factor", String(s));
    container.style.setProperty("--user-unit", String(p.userUnit || 1));
  };

  // An attribute rather than a class: the owner of the container may manage its className.
  container.setAttribute("data-korvia-text-layer", "");
  container.style.setProperty("--scale-factor", String(scale));
  const stopFollowing = followSelectionEnd(container);

  const promise = (async () => {
    const [loadedPage, content] = await load();
    if (cancelled) return;
    page = loadedPage;
    setScale(currentScale, page);
    const styles: Record<string, unknown> = { ...content.styles };
    for (const item of content.textItems) {
      if (item.fontName !== undefined && !(item.fontName in styles)) styles[item.fontName] = FALLBACK_STYLE;
    }
    const items = content.items.map((item) =>
      isTextItem(item) && (item.fontName === undefined || !(item.fontName in styles))
        ? { ...item, fontName: "korvia-fallback" }
        : item,
    );
    styles["korvia-fallback"] = FALLBACK_STYLE;
    layer = new pdfjs.TextLayer({
      textContentSource: singleChunkStream({ items, styles, lang: content.lang }),
      container,
      viewport: viewportAt(page, currentScale),
    });
    try {
      await layer.render();
    } catch (err) {
      if (cancelled || isAbort(err)) return;
      throw err;
    }
    if (cancelled) return;
    const divs = layer.textDivs;
    const { runs } = content.pageText;
    divs.forEach((div, i) => {
      const run = runs[i];
      if (!run) return;
      const el = div as RunElement;
      el.dir = "auto";
      const text = run.str + (content.spaceAfter.has(i) ? " " : "");
      if (el.textContent !== text) el.textContent = text;
      const positions = charPositions(content.textItems[i], run.str);
      if (positions) el.charPositions = positions;
      runElements[i] = el;
    });
    const children: Node[] = [];
    for (const line of content.lines) {
      for (const i of line) if (runs[i]?.str && divs[i]) children.push(divs[i]);
      const br = document.createElement("br");
      br.setAttribute("role", "presentation");
      children.push(br);
    }
    const end = document.createElement("div");
    end.className = "endOfContent";
    children.push(end);
    container.replaceChildren(...children);
  })();

  return {
    promise,
    runElements,
    update(s: number) {
      currentScale = s;
      if (!page) {
        container.style.setProperty("--scale-factor", String(s));
        return;
      }
      setScale(s, page);
      layer?.update({ viewport: viewportAt(page, s) });
    },
    cancel() {
      cancelled = true;
      stopFollowing();
      layer?.cancel();
    },
  };
}
