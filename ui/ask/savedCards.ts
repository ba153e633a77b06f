// Saved quick-ask card records as a note stores them: each belongs to the
// note it is stored in, and a change to one card's record leaves every
// other stored entry exactly as it was, also one this version cannot read.
// Kept free of the card machinery so that the frame can use it.

/**
 * A saved record, a seed or an open card with its area keyed to `notePath`:
 * a record belongs to the note it is stored in, also after that note was
 * renamed or moved. Anything without an area is answered as it is.
 */
export function rekeyed<T>(value: T, notePath: string): T {
  if (!value || typeof value !== "object") return value;
  const area = (value as { area?: unknown }).area;
  if (!area || typeof area !== "object" || (area as { key?: unknown }).key === notePath) return value;
  return { ...value, area: { ...area, key: notePath } };
}

function recordId(record: unknown): string | null {
  const id = (record as { id?: unknown } | null)?.id;
  return typeof id === "string" || typeof id === "number" ? String(id) : null;
}

/**
 * The note's list of saved cards with the record of card `id` added,
 * replaced or (record null) removed; every other entry stays exactly as it
 * was stored, also one this version cannot restore. Null when nothing
 * changes.
 */
export function savedCardsWith(list: unknown, id: string, record: Record<string, unknown> | null): unknown[] | null {
  const stored = Array.isArray(list) ? (list as unknown[]) : [];
  const at = stored.findIndex((entry) => recordId(entry) === id);
  if (!record) return at < 0 ? null : stored.filter((_, i) => i !== at);
  if (at >= 0 && JSON.stringify(stored[at]) === JSON.stringify(record)) return null;
  return at < 0 ? [...stored, record] : stored.map((entry, i) => (i === at ? record : entry));
}

/**
 * The open cards after a note with these saved records was opened: records
 * of cards already open re-key those cards to the note's path (it may have
 * been renamed while they were open), the others are added as saved cards.
 * Records without an id are left to the note. Answers `open` when nothing
 * changes.
 */
export function cardsWithLoaded<C extends { id: string; saved?: unknown; [key: string]: unknown }>(
  open: readonly C[],
  notePath: string,
  records: readonly unknown[],
  max: number,
): readonly C[] {
  const loaded = new Map<string, unknown>();
  for (const record of records) {
    const id = recordId(record);
    if (id !== null) loaded.set(id, rekeyed(record, notePath));
  }
  let changed = false;
  const kept = open.map((card) => {
    if (!loaded.has(card.id)) return card;
    const next = card.saved !== undefined ? rekeyedSaved(card, notePath) : rekeyed(card, notePath);
    if (next !== card) changed = true;
    return next;
  });
  const added = [...loaded]
    .filter(([id]) => !open.some((card) => card.id === id))
    .map(([id, saved]) => ({ id, saved }) as unknown as C);
  if (!changed && added.length === 0) return open;
  return [...kept, ...added].slice(-max);
}

function rekeyedSaved<C extends { saved?: unknown }>(card: C, notePath: string): C {
  const saved = rekeyed(card.saved, notePath);
  return saved === card.saved ? card : { ...card, saved };
}
