// Lint for the front end: the recommended JavaScript and TypeScript rules and
// React's rules of hooks. Formatting is Prettier's (scripts/format).
// Backend calls go through the typed `api` and its siblings in app/api, where
// the tests check them against the command catalogue and the host's own
// commands; only app/api and the bridge itself may call the bridge's
// `invoke`. Tests may import it to mock it, never call it; like other panes,
// they may dispatch the page's window events by hand.
import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

const useApi = "Call the backend through `api` (or invokeDirect, invokeHost, putMedia) from app/api.";
const rawInvoke = { selector: "CallExpression[callee.name='invoke']", message: useApi };
// The page's own window events go through app/windowEvents, whose map types every detail.
const ownEvent = "Literal[value=/^(tn:|tessarine-)/]";
const rawWindowEvent = [
  `CallExpression[callee.property.name=/^(add|remove)EventListener$/] > ${ownEvent}`,
  `NewExpression[callee.name=/^(Custom)?Event$/] > ${ownEvent}`,
].map((selector) => ({ selector, message: "Send and hear tn:* events through app/windowEvents." }));

export default tseslint.config(
  { ignores: ["dist/", "dist-print/", "node_modules/", "**/__fixtures__/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["**/*.{ts,tsx}"],
    ignores: ["app/api/**", "app/bridge.ts", "app/bridge.test.ts"],
    rules: { "no-restricted-syntax": ["error", rawInvoke] },
  },
  {
    files: ["**/*.{ts,tsx}"],
    ignores: ["app/api/**", "app/bridge.ts", "app/windowEvents.ts", "**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-syntax": ["error", rawInvoke, ...rawWindowEvent],
      "no-restricted-imports": [
        "error",
        {
          patterns: [{ group: ["**/bridge", "**/app/bridge"], importNames: ["invoke"], message: useApi }],
        },
      ],
    },
  },
  {
    files: ["**/*.mjs", "*.config.{js,ts}"],
    languageOptions: { globals: { ...globals.node } },
  },
);
