import { createRoot } from "react-dom/client";
import "../app/themes.css";
import "../app/app.css";
import "../editor/editor.css";
import "../notebook/notebook.css";
import "./print.css";
import { PrintPage } from "./PrintPage";

createRoot(document.getElementById("root")!).render(<PrintPage />);
