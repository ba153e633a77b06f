// `npm run bench:answer`: prints the figures of benchAnswer.ts.

import { printBench } from "../../common/harness/runBench.mjs";

await printBench("/ask/harness/benchAnswer.ts");
