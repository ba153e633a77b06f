import { useEffect, useState } from "react";
import { keyBindings, type Bindings } from "./keyBindings";
import { onWindowEvent } from "../windowEvents";

/** The bindings of the moment, following every change. */
export function useBindings(): Bindings {
  const [bindings, setBindings] = useState<Bindings>(() => keyBindings.currentBindings());
  useEffect(() => {
    const reread = () => setBindings({ ...keyBindings.currentBindings() });
    const stop = onWindowEvent("tessarine-controls-changed", reread);
    reread();
    return stop;
  }, []);
  return bindings;
}
