// `npm run bench:calc`: loads the calculator's TypeScript through Vite's
// module loader (no browser needed) and prints the figures of benchCalc.ts.

import { createServer } from "vite";

const server = await createServer({
  configFile: false,
  root: new URL("../..", import.meta.url).pathname,
  logLevel: "error",
  server: { middlewareMode: true, hmr: false, ws: false },
  appType: "custom",
});
try {
  const { runBench } = await server.ssrLoadModule("/calculator/harness/benchCalc.ts");
  for (const line of runBench()) console.log(line);
} finally {
  await server.close();
}
