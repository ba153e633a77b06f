// `npm run bench:calc`: loads the calculator's TypeScript through Vite's
// module loader (no browser needed) and prints the figures of benchCalc.ts.

import { printBench } from "../../common/harness/runBench.mjs";

await printBench("/calculator/harness/benchCalc.ts");
