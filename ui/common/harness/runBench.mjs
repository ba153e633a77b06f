// Runs a front-end benchmark module through Vite's module loader (no browser
// needed) and prints the lines its `runBench()` answers.

import { createServer } from "vite";

export async function printBench(modulePath) {
  const server = await createServer({
    configFile: false,
    root: new URL("../..", import.meta.url).pathname,
    logLevel: "error",
    server: { middlewareMode: true, hmr: false, ws: false },
    appType: "custom",
  });
  try {
    const { runBench } = await server.ssrLoadModule(modulePath);
    for (const line of runBench()) console.log(line);
  } finally {
    await server.close();
  }
}
