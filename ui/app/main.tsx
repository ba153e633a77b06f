import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./AppRoot";
import "./themes.css";
import "./app.css";
import iconUrl from "../../icons/32x32.png";

// The theme until the settings are read.
if (!document.documentElement.dataset.theme) document.documentElement.dataset.theme = "mix";

const icon = document.createElement("link");
icon.rel = "icon";
icon.href = iconUrl;
document.head.appendChild(icon);

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
