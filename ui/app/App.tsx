import { useEffect, useState } from "react";
import { invoke } from "./bridge";

type Phase = { kind: "loading" } | { kind: "ready" } | { kind: "failed"; text: string };

// The screens arrive with their own pieces; until the backend has answered its
// first command the frame only says that it is loading.
export function App() {
  const [phase, setPhase] = useState<Phase>({ kind: "loading" });

  useEffect(() => {
    let live = true;
    invoke<boolean>("is_force_quit")
      .then(() => live && setPhase({ kind: "ready" }))
      .catch((error: unknown) => live && setPhase({ kind: "failed", text: String(error) }));
    return () => {
      live = false;
    };
  }, []);

  if (phase.kind === "loading") return <p className="tn-loading">Loading Tessarine…</p>;
  if (phase.kind === "failed") return <p className="tn-error" role="alert">{phase.text}</p>;
  return (
    <main className="tn-frame" data-ready="true">
      <h1>Tessarine</h1>
    </main>
  );
}
