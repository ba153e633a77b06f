// The one way components hear events: subscribe on mount, unsubscribe on
// unmount, and drop a subscription that completes after the component went.

import { useEffect, useRef } from "react";
import { listenBackend, type BackendEvent, type BackendEvents } from "./api";

export type ListenFn<T> = (handler: (payload: T) => void) => Promise<() => void>;

/**
 * Keeps `handler` subscribed through `listenFn` while the component is
 * mounted. `onSubscribed` runs once the subscription is in place or has failed.
 * `listenFn` must keep its identity (a module function, or memoised).
 */
export function useListen<T>(listenFn: ListenFn<T>, handler: (payload: T) => void, onSubscribed?: () => void): void {
  const current = useRef(handler);
  current.current = handler;
  const ready = useRef(onSubscribed);
  ready.current = onSubscribed;

  useEffect(() => {
    let active = true;
    let stop: (() => void) | undefined;
    listenFn((payload) => {
      if (active) current.current(payload);
    })
      .then(
        (unlisten) => {
          if (active) stop = unlisten;
          else unlisten();
        },
        () => undefined,
      )
      .finally(() => {
        if (active) ready.current?.();
      });
    return () => {
      active = false;
      stop?.();
    };
  }, [listenFn]);
}

const backendListeners = new Map<BackendEvent, ListenFn<never>>();

function backendListenFn<E extends BackendEvent>(event: E): ListenFn<BackendEvents[E]> {
  let fn = backendListeners.get(event) as ListenFn<BackendEvents[E]> | undefined;
  if (!fn) {
    fn = (handler) => listenBackend(event, handler);
    backendListeners.set(event, fn as ListenFn<never>);
  }
  return fn;
}

export function useBackendEvent<E extends BackendEvent>(
  event: E,
  handler: (payload: BackendEvents[E]) => void,
  onSubscribed?: () => void,
): void {
  useListen(backendListenFn(event), handler, onSubscribed);
}
