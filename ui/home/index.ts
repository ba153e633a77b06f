// Home: importing this module registers the Home screen and the search
// dialog with the frame.

import { registerScreen } from "../app/screens";
import { HomeScreen } from "./HomeScreen";
import { SearchEverywhere } from "./SearchEverywhere";

registerScreen("home", HomeScreen);
registerScreen("searchEverywhere", SearchEverywhere);

export { HomeScreen, setHomeToolPlace } from "./HomeScreen";
export { SearchEverywhere } from "./SearchEverywhere";
