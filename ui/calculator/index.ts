// The calculator. Importing this module registers its card as the frame's
// "calculator" screen, which the Home and notebook headers toggle.

import { registerScreen } from "../app/screens";
import { CalculatorCard } from "./CalculatorCard";

registerScreen("calculator", CalculatorCard);

// The root mounts it as `Calculator`.
export { CalculatorCard, CalculatorCard as Calculator };
