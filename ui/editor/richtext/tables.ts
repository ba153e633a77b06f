// Operations on a table of a text window's markup, in the page itself.

import { DEFAULT_COLUMN_WIDTH, EMPTY_PARAGRAPH, MIN_COLUMN_WIDTH } from "./markup";

export function rowsOf(table: Element): HTMLTableRowElement[] {
  const body = table.querySelector("tbody");
  const holder = body && body.closest("table") === table ? body : table;
  return Array.from(holder.children).filter((r): r is HTMLTableRowElement => r.tagName === "TR");
}

function cellsOf(row: Element): HTMLTableCellElement[] {
  return Array.from(row.children).filter((c): c is HTMLTableCellElement => c.tagName === "TD" || c.tagName === "TH");
}

export function cellPosition(cell: Element): { row: number; col: number } | null {
  const tr = cell.parentElement;
  const table = cell.closest("table");
  if (!tr || !table) return null;
  const row = rowsOf(table).indexOf(tr as HTMLTableRowElement);
  const col = cellsOf(tr).indexOf(cell as HTMLTableCellElement);
  return row < 0 || col < 0 ? null : { row, col };
}

export function cellAt(table: Element, row: number, col: number): HTMLTableCellElement | null {
  return cellsOf(rowsOf(table)[row] ?? document.createElement("tr"))[col] ?? null;
}

export function columnCount(table: Element): number {
  return rowsOf(table).reduce((m, r) => Math.max(m, cellsOf(r).length), 0);
}

function newCell(doc: Document): HTMLTableCellElement {
  const td = doc.createElement("td");
  td.setAttribute("contenteditable", "true");
  td.innerHTML = EMPTY_PARAGRAPH;
  return td;
}

function colgroupOf(table: Element): HTMLElement {
  let group = table.querySelector("colgroup");
  if (!group || group.closest("table") !== table) {
    group = table.ownerDocument.createElement("colgroup");
    table.insertBefore(group, table.firstChild);
  }
  return group as HTMLElement;
}

function newCol(doc: Document, width = DEFAULT_COLUMN_WIDTH): HTMLElement {
  const col = doc.createElement("col");
  col.style.width = `${width}px`;
  return col;
}

/** The colgroup made to have one `col` per column. */
function matchColumns(table: Element): HTMLElement[] {
  const group = colgroupOf(table);
  const want = columnCount(table);
  let cols = Array.from(group.children).filter((c) => c.tagName === "COL") as HTMLElement[];
  while (cols.length < want) {
    const c = newCol(table.ownerDocument);
    group.appendChild(c);
    cols.push(c);
  }
  while (cols.length > want) cols.pop()!.remove();
  cols = Array.from(group.children).filter((c) => c.tagName === "COL") as HTMLElement[];
  return cols;
}

/** Sets the table's width to the sum of its columns; answers it. */
export function tableWidth(table: HTMLElement): number {
  const sum = matchColumns(table).reduce((s, c) => {
    const w = parseFloat(c.style.width);
    return s + (Number.isFinite(w) && w > 0 ? w : DEFAULT_COLUMN_WIDTH);
  }, 0);
  const total = Math.round(sum);
  table.style.width = `${total}px`;
  return total;
}

export function insertRow(table: HTMLElement, index: number): HTMLTableRowElement | null {
  const n = columnCount(table);
  if (n === 0) return null;
  const rows = rowsOf(table);
  const tr = table.ownerDocument.createElement("tr");
  for (let i = 0; i < n; i++) tr.appendChild(newCell(table.ownerDocument));
  const before = rows[index];
  if (before) before.parentElement!.insertBefore(tr, before);
  else (rows[rows.length - 1]?.parentElement ?? table).appendChild(tr);
  return tr;
}

export function insertColumn(table: HTMLElement, index: number): void {
  const cols = matchColumns(table);
  const group = colgroupOf(table);
  const col = newCol(table.ownerDocument);
  group.insertBefore(col, cols[index] ?? null);
  for (const row of rowsOf(table)) row.insertBefore(newCell(table.ownerDocument), cellsOf(row)[index] ?? null);
  tableWidth(table);
}

/** Replaces the table by an empty paragraph and answers that paragraph. */
export function deleteTable(table: HTMLElement): HTMLElement {
  const holder = table.ownerDocument.createElement("div");
  holder.innerHTML = EMPTY_PARAGRAPH;
  const p = holder.firstElementChild as HTMLElement;
  table.replaceWith(p);
  return p;
}

/** Answers the paragraph that replaced the table when the last row went. */
export function deleteRow(table: HTMLElement, index: number): HTMLElement | null {
  const rows = rowsOf(table);
  if (rows.length <= 1) return deleteTable(table);
  rows[index]?.remove();
  return null;
}

export function deleteColumn(table: HTMLElement, index: number): HTMLElement | null {
  if (columnCount(table) <= 1) return deleteTable(table);
  matchColumns(table)[index]?.remove();
  for (const row of rowsOf(table)) cellsOf(row)[index]?.remove();
  tableWidth(table);
  return null;
}

export function toggleBorders(table: Element): void {
  table.setAttribute("data-borders", table.getAttribute("data-borders") === "false" ? "true" : "false");
}

export function setColumnWidth(table: HTMLElement, col: number, width: number): number {
  const cols = matchColumns(table);
  if (cols[col]) cols[col].style.width = `${Math.max(MIN_COLUMN_WIDTH, Math.round(width))}px`;
  return tableWidth(table);
}

export function clearMarks(table: Element): void {
  for (const td of Array.from(table.querySelectorAll("td.tnt-sel"))) td.classList.remove("tnt-sel");
}

export function markRect(table: Element, a: { row: number; col: number }, b: { row: number; col: number }): void {
  clearMarks(table);
  for (let r = Math.min(a.row, b.row); r <= Math.max(a.row, b.row); r++)
    for (let c = Math.min(a.col, b.col); c <= Math.max(a.col, b.col); c++)
      cellAt(table, r, c)?.classList.add("tnt-sel");
}

/** Markup of a new table of rows × cols empty cells. */
export function newTableMarkup(rows: number, cols: number): string {
  const r = Math.max(1, Math.floor(rows)),
    c = Math.max(1, Math.floor(cols));
  const colgroup = `<colgroup>${`<col style="width:${DEFAULT_COLUMN_WIDTH}px">`.repeat(c)}</colgroup>`;
  const row = `<tr>${`<td contenteditable="true">${EMPTY_PARAGRAPH}</td>`.repeat(c)}</tr>`;
  const open = `<table class="tnt" data-borders="true" contenteditable="false" style="width:${c * DEFAULT_COLUMN_WIDTH}px">`;
  return `${open}${colgroup}<tbody>${row.repeat(r)}</tbody></table>`;
}
