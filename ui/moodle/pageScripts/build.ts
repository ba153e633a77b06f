// A page script is built as one self-contained expression for `moodle_eval`:
// its helpers travel as an object of methods (they reach each other through
// `this`), and every value put into the text goes through JSON.stringify.

// eslint-disable-next-line @typescript-eslint/no-unsafe-function-type
type Method = Function;

export function partsText(parts: Record<string, Method>): string {
  const methods = Object.values(parts).map((method) => {
    const source = method.toString();
    if (/^(function\b|\(|async\s*(\(|function\b)|[\w$]+\s*=>)/.test(source)) {
      throw new Error(`page-script helpers must be methods: ${source.slice(0, 40)}`);
    }
    return source;
  });
  return `{${methods.join(",\n")}}`;
}

/** `(main)(parts, args)` as text; `main` reads only its two parameters and page globals. */
export function scriptText(main: Method, parts: Record<string, Method>, args: unknown): string {
  return `(${main.toString()})(${partsText(parts)}, ${JSON.stringify(args)});`;
}
