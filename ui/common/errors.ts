// The text of a failure as the screens show it. Commands reject with their
// plain error text (a string); code of our own throws `Error`s.

/**
 * A string as it is, an `Error`'s message, else `fallback` when one is given
 * (callers that map the text to a message of their own pass ""), else the
 * value as text.
 */
export function errorText(error: unknown, fallback?: string): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return fallback ?? String(error);
}
