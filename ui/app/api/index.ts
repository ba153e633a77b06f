// `api`: one method per command the screens use. Every method makes exactly
// one command call and hands back that call's promise: no caching, no retry,
// no conversion of answers or errors (a failed command rejects with its text).

import { invoke } from "../bridge";
import type { Json } from "./records";
import {
  methodName,
  methodTable,
  specKey,
  type ApiCommand,
  type MethodEntry,
  type MethodName,
  type ParamSpec,
} from "./methods";

type MethodOf<E> = E extends MethodEntry<infer F> ? (...args: Parameters<F>) => Promise<ReturnType<F>> : never;

export type Api = {
  readonly [C in ApiCommand as MethodName<C>]: MethodOf<(typeof methodTable)[C]>;
};

/** Copies a fill value, so no call can share an array with another. */
function fresh(value: Json): Json {
  return value !== null && typeof value === "object" ? structuredClone(value) : value;
}

/**
 * The argument object of one call, keys in parameter order. An argument the
 * caller left out is sent with its fill value when it has one, else not sent.
 */
export function argumentObject(params: readonly ParamSpec[], values: readonly unknown[]): Record<string, unknown> {
  const args: Record<string, unknown> = {};
  params.forEach((spec, i) => {
    const value = values[i];
    if (value !== undefined) args[specKey(spec)] = value;
    else if (typeof spec !== "string") args[spec.key] = fresh(spec.fill);
  });
  return args;
}

function buildApi(): Api {
  const methods: Record<string, (...values: unknown[]) => Promise<unknown>> = {};
  for (const command of Object.keys(methodTable) as ApiCommand[]) {
    const { params } = methodTable[command];
    methods[methodName(command)] = (...values) => invoke(command, argumentObject(params, values));
  }
  return Object.freeze(methods) as unknown as Api;
}

export const api: Api = buildApi();

export { methodName, methodTable, specKey } from "./methods";
export type { ApiCommand, MethodName, ParamSpec } from "./methods";
export * from "./records";
export * from "./direct";
export * from "./bytes";
export * from "./host";
export * from "./events";
