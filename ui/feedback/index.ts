// The feedback piece. Importing this module registers it as the frame's
// "feedbackCorner" screen.

import { registerScreen } from "../app/screens";
import { FeedbackCorner } from "./FeedbackCorner";

registerScreen("feedbackCorner", FeedbackCorner);

export { FeedbackCorner };
