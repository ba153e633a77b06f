import { createRoot } from "react-dom/client";
import "../app/themes.css";
import "../app/app.css";
import "../editor/editor.css";
import "../notebook/notebook.css";
import "./print.css";
import { PrintPage } from "./PrintPage";

// The faces the sheets use start loading with the job, not once the sheets
// are laid out.
for (const weight of ["400", "700"]) void document.fonts.load(`${weight} 1em "Segoe UI"`);

createRoot(document.getElementById("root")!).render(<PrintPage />);
