/** The page's theme attribute for a settings theme. */
export function themeOf(theme: string | null | undefined): "dark" | "mix" | "bright" {
  return theme === "dark" || theme === "mix" ? theme : "bright";
}
