// One row of the thumbnail list: the page picture and its number. The picture comes from the
// document's thumbnail cache; a failed render leaves the box blank at its size.
import { memo, useEffect, useState } from "react";
import type { EditableDocument } from "../document/editableDocument";
import type { PageRef } from "../document/pageRef";
import type { RowBox } from "./rowLayout";
import { LABEL_SPACE, THUMB_TOP_SPACE } from "./rowLayout";
import { renderingWidth, thumbnailKey } from "./thumbnailKey";

export interface ThumbnailProps {
  readonly doc: EditableDocument;
  readonly entry: PageRef;
  readonly pageNumber: number;
  readonly box: RowBox;
  readonly marked: boolean;
  readonly current: boolean;
  readonly dragged: boolean;
  readonly markupHidden: boolean;
  readonly devicePixelRatio: number;
}

function ThumbnailRow(props: ThumbnailProps) {
  const { doc, entry, box, markupHidden } = props;
  const width = renderingWidth(box.width, props.devicePixelRatio);
  const key = thumbnailKey(doc.lookKeyOf(entry), markupHidden, width);
  const url = useThumbnailUrl(doc, entry, key, width, markupHidden);
  const classes = ["sidebar-thumb"];
  if (props.marked) classes.push("marked");
  if (props.current && !props.marked) classes.push("current");
  return (
    <div
      className={classes.join(" ")}
      role="option"
      aria-selected={props.marked}
      aria-label={`Page ${props.pageNumber}`}
      data-page-id={entry.id}
      data-page={props.pageNumber}
      style={{
        top: box.top - THUMB_TOP_SPACE,
        height: THUMB_TOP_SPACE + box.height + LABEL_SPACE,
        opacity: props.dragged ? 0.4 : undefined,
      }}
    >
      <div className="sidebar-thumb-picture" style={{ width: box.width, height: box.height }}>
        {url !== null && (
          <img src={url} width={box.width} height={box.height} alt="" draggable={false} />
        )}
      </div>
      <div className="sidebar-thumb-label">{props.pageNumber}</div>
    </div>
  );
}

export const Thumbnail = memo(ThumbnailRow) as typeof ThumbnailRow;

function useThumbnailUrl(
  doc: EditableDocument,
  entry: PageRef,
  key: string,
  width: number,
  markupHidden: boolean,
): string | null {
  const [shown, setShown] = useState<{ key: string; url: string } | null>(null);
  const cached = shown?.key === key ? shown.url : (doc.thumbnails.get(key) ?? null);

  useEffect(() => {
    const hit = doc.thumbnails.get(key);
    if (hit !== undefined) {
      setShown({ key, url: hit });
      return;
    }
    const request = doc.thumbnails.request(key, (canvas) => {
      const pageWidth = doc.sizeOf(entry).width;
      const scale = pageWidth > 0 ? width / pageWidth : 1;
      return doc.renderRef(entry, scale, canvas, {
        hideMarkup: markupHidden,
        drawMarkup: !markupHidden,
      });
    });
    let live = true;
    request.promise.then(
      (url) => {
        if (live) setShown({ key, url });
      },
      () => {},
    );
    return () => {
      live = false;
      request.cancel();
    };
  }, [doc, entry, key, width, markupHidden]);

  return cached;
}
