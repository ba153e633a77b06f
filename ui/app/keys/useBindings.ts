import { useEffect, useState } from "react";
import { CONTROLS_CHANGED_EVENT, keyBindings, type Bindings } from "./keyBindings";

/** The bindings of the moment, following every change. */
export function useBindings(): Bindings {
  const [bindings, setBindings] = useState<Bindings>(() => keyBindings.currentBindings());
  useEffect(() => {
    const reread = () => setBindings({ ...keyBindings.currentBindings() });
    window.addEventListener(CONTROLS_CHANGED_EVENT, reread);
    reread();
    return () => window.removeEventListener(CONTROLS_CHANGED_EVENT, reread);
  }, []);
  return bindings;
}
