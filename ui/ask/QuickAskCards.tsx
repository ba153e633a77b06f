// The open quick-ask cards: one per seed the frame holds. Cards handed back
// from a note arrive as saved records and are restored (pictures staged
// afresh) before they show; pinned cards' records go back to the note.

import { Fragment, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { api } from "../app/api";
import type { QuickCard, QuickCardsProps } from "../app/screens";
import { AreaHighlight } from "./AreaHighlight";
import { restoreRecord, type CardSeed } from "./cardLogic";
import { rekeyed } from "./savedCards";
import { QuickAskCard } from "./QuickAskCard";
import { chosenHost, setChosenHost, subscribeHost } from "./runner";

function askWidth(): number {
  return parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--ask-w")) || 0;
}

export function QuickAskCards(p: QuickCardsProps) {
  const host = useSyncExternalStore(subscribeHost, chosenHost);
  const [restored, setRestored] = useState<Record<string, CardSeed | null>>({});
  const [order, setOrder] = useState<string[]>([]);
  // The cards that handed a saved record, so closing one removes it.
  const persisted = useRef(new Set<string>());

  // Saved records are restored once each; one that fails is not shown, and
  // its record stays in the note as it is. A restored card follows its
  // record to the note's current path.
  useEffect(() => {
    for (const card of p.cards) {
      const saved = (card as QuickCard & { saved?: unknown }).saved;
      if (saved === undefined) continue;
      const key = (saved as { area?: { key?: unknown } } | null)?.area?.key;
      if (card.id in restored) {
        const seed = restored[card.id];
        if (seed?.area && typeof key === "string" && seed.area.key !== key)
          setRestored((s) => ({ ...s, [card.id]: rekeyed(seed, key) }));
        continue;
      }
      setRestored((s) => ({ ...s, [card.id]: null }));
      void restoreRecord(saved, (b64) => api.stageAnalyzePng(b64)).then(
        (seed) => setRestored((s) => ({ ...s, [card.id]: seed ? { ...seed, id: card.id } : null })),
        () => undefined,
      );
    }
  }, [p.cards, restored]);

  const front = (id: string) => setOrder((o) => [...o.filter((x) => x !== id), id]);
  let anchorless = 0;
  return (
    <div className="qa-cards">
      {p.cards.map((card) => {
        const saved = (card as QuickCard & { saved?: unknown }).saved;
        const seed = saved === undefined ? (card as unknown as CardSeed) : restored[card.id];
        if (!seed) return null;
        const index = seed.anchor ? 0 : anchorless++;
        return (
          <Fragment key={card.id}>
            {seed.anchor && seed.area ? <AreaHighlight area={seed.area} /> : null}
            <QuickAskCard
              seed={seed}
              host={host}
              anchorlessIndex={index}
              askWidth={askWidth()}
              z={50 + Math.max(0, order.indexOf(card.id))}
              onFront={() => front(card.id)}
              onClose={() => {
                if (persisted.current.delete(card.id)) p.onPersist?.(card.id, null);
                p.onCloseCard(card.id);
              }}
              onOpenPanel={(h, question, url) => {
                setChosenHost(h);
                p.onContinueInPane(card, { host: h, question, url: url ?? undefined, area: seed.area ?? undefined });
              }}
              onChangeArea={() => p.onChangeArea(card)}
              onPersist={(record) => {
                const had = persisted.current.has(card.id);
                if (record) persisted.current.add(card.id);
                else persisted.current.delete(card.id);
                if (record || had) p.onPersist?.(card.id, record);
              }}
            />
          </Fragment>
        );
      })}
    </div>
  );
}
