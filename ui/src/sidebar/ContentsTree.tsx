// The document's outline as a collapsible tree. Expansion is remembered by position in the tree,
// which stays stable while the outline is re-read after page edits.
import { useState } from "react";
import type { OutlineNode } from "../engine/types";

export interface ContentsTreeProps {
  readonly outline: readonly OutlineNode[];
  goToPage(page: number): void;
}

export function ContentsTree({ outline, goToPage }: ContentsTreeProps) {
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set());
  const toggle = (path: string) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(path)) next.add(path);
      return next;
    });
  return (
    <div className="sidebar-contents" role="tree" aria-label="Contents">
      <OutlineLevel
        nodes={outline}
        level={0}
        parentPath=""
        expanded={expanded}
        toggle={toggle}
        goToPage={goToPage}
      />
    </div>
  );
}

interface LevelProps {
  readonly nodes: readonly OutlineNode[];
  readonly level: number;
  readonly parentPath: string;
  readonly expanded: ReadonlySet<string>;
  toggle(path: string): void;
  goToPage(page: number): void;
}

function OutlineLevel(props: LevelProps) {
  return (
    <>
      {props.nodes.map((node, i) => {
        const path = `${props.parentPath}/${i}`;
        return <OutlineRow key={path} {...props} node={node} path={path} />;
      })}
    </>
  );
}

function OutlineRow(props: LevelProps & { readonly node: OutlineNode; readonly path: string }) {
  const { node, path, level, expanded, toggle, goToPage } = props;
  const hasChildren = node.children.length > 0;
  const open = hasChildren && expanded.has(path);
  const page = node.page;
  const removed = page === null;
  return (
    <>
      <div
        className={removed ? "sidebar-outline-row removed" : "sidebar-outline-row"}
        role="treeitem"
        aria-level={level + 1}
        aria-expanded={hasChildren ? open : undefined}
        aria-disabled={removed || undefined}
        style={{ paddingLeft: 4 + 14 * level }}
        data-path={path}
        title={removed ? `${node.title} (page removed)` : undefined}
      >
        {hasChildren ? (
          <button
            type="button"
            className={open ? "sidebar-outline-toggle open" : "sidebar-outline-toggle"}
            aria-label={open ? "Collapse" : "Expand"}
            onClick={() => toggle(path)}
          >
            <span aria-hidden="true">▸</span>
          </button>
        ) : (
          <span className="sidebar-outline-toggle-space" />
        )}
        <button
          type="button"
          className="sidebar-outline-title"
          disabled={removed}
          title={removed ? `${node.title} (page removed)` : node.title}
          onClick={() => {
            if (page !== null) goToPage(page);
          }}
          onDoubleClick={() => {
            if (hasChildren) toggle(path);
          }}
        >
          {node.title}
        </button>
        {!removed && <span className="sidebar-outline-page">{page}</span>}
      </div>
      {open && (
        <OutlineLevel {...props} nodes={node.children} level={level + 1} parentPath={path} />
      )}
    </>
  );
}
