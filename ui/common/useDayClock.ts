// Keeps a component's date phrases fresh: the returned value changes just
// after local midnight, which re-renders the component.

import { useEffect, useState } from "react";
import { dayClock, msUntilNextDay } from "./relativeDate";

export function useDayClock(): number {
  const [day, setDay] = useState(() => dayClock());
  useEffect(() => {
    const timer = setTimeout(() => setDay(dayClock()), msUntilNextDay());
    return () => clearTimeout(timer);
  }, [day]);
  return day;
}
