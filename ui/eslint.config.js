// Lint for the front end: the recommended JavaScript and TypeScript rules and
// React's rules of hooks. Formatting is Prettier's (scripts/format).
// Backend calls go through the typed `api` and its siblings in app/api, where
// the tests check them against the command catalogue and the host's own
// commands; only app/api and the bridge itself may call the bridge's
// `invoke`. Tests may import it to mock it, never call it.
import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/", "node_modules/", "**/__fixtures__/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["**/*.{ts,tsx}"],
    ignores: ["app/api/**", "app/bridge.ts", "app/bridge.test.ts"],
    rules: {
      "no-restricted-syntax": [
        "error",
        {
          selector: "CallExpression[callee.name='invoke']",
          message: "Call the backend through `api` (or invokeDirect, invokeHost, putMedia) from app/api.",
        },
      ],
    },
  },
  {
    files: ["**/*.{ts,tsx}"],
    ignores: ["app/api/**", "app/bridge.ts", "**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/bridge", "**/app/bridge"],
              importNames: ["invoke"],
              message: "Call the backend through `api` (or invokeDirect, invokeHost, putMedia) from app/api.",
            },
          ],
        },
      ],
    },
  },
  {
    files: ["**/*.mjs", "*.config.{js,ts}"],
    languageOptions: { globals: { ...globals.node } },
  },
);
