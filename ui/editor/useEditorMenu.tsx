// Hosts the frame's ContextMenu for an editor: the `showMenu` to pass as a
// prop and the element to render beside the editor.

import { useCallback, useState, type ReactNode } from "react";
import { ContextMenu } from "../app/dialogs/ContextMenu";
import type { MenuItem, ShowMenu } from "./contextMenu";

export function useEditorMenu(): [ShowMenu, ReactNode] {
  const [open, setOpen] = useState<{
    x: number;
    y: number;
    items: MenuItem[];
    header?: (close: () => void) => ReactNode;
  } | null>(null);
  const show = useCallback<ShowMenu>((client, items, header) => {
    if (items.length > 0) setOpen({ x: client.x, y: client.y, items, header });
  }, []);
  const close = () => setOpen(null);
  const element = open ? (
    <ContextMenu x={open.x} y={open.y} items={open.items} onClose={close} header={open.header?.(close)} />
  ) : null;
  return [show, element];
}
