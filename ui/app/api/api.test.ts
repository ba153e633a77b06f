import { readFileSync } from "node:fs";
import { beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../bridge", () => ({ invoke: vi.fn(), listen: vi.fn() }));

import { invoke, listen } from "../bridge";
import { api, argumentObject, methodName, methodTable, specKey } from "./index";
import { directCommandKeys, invokeDirect } from "./direct";
import { bytesCommands, putMedia } from "./bytes";
import { hostCommands, invokeHost } from "./host";
import { backendEvents, subscribeBackend } from "./events";

interface CatalogueEntry {
  name: string;
  kind: "sync" | "async";
  owner: string;
  injected: string[];
  args: { key: string; type: string }[];
  answer: string;
  body?: "bytes";
}

// The backend's command table is the single source of command names and
// argument keys; the front end must agree with it key for key.
const catalogue: CatalogueEntry[] = JSON.parse(
  readFileSync(new URL("../../../src/commands/catalogue.json", import.meta.url), "utf8"),
).commands;
const byName = new Map(catalogue.map((entry) => [entry.name, entry]));

type AnyMethod = (...values: unknown[]) => Promise<unknown>;
const methods = api as unknown as Record<string, AnyMethod>;
const invokeMock = vi.mocked(invoke);
const listenMock = vi.mocked(listen);

/** The command and argument object of the one call a method made. */
function onlyCall(): [string, Record<string, unknown>] {
  expect(invokeMock).toHaveBeenCalledTimes(1);
  const [command, args] = invokeMock.mock.calls[0];
  return [command, args as Record<string, unknown>];
}

beforeEach(() => {
  invokeMock.mockReset();
  invokeMock.mockResolvedValue(null);
  listenMock.mockReset();
});

describe("command catalogue", () => {
  // uninstall_app and the four feedback exchanges wait on files or the
  // network, so they run on a worker like the asynchronous ones. Besides the
  // screens' 147, the API offers the Google sign-in page's five commands,
  // assistant_focus, moodle_open_external and the AI notebook's gnb_account,
  // gnb_set_account, gnb_goto_list and gnb_audio_choose, and the sync panel's
  // git_sync_damaged and git_sync_restore_synced.
  it("holds 160 distinct commands, 93 synchronous and 67 asynchronous", () => {
    expect(catalogue).toHaveLength(160);
    expect(byName.size).toBe(160);
    expect(catalogue.filter((e) => e.kind === "sync")).toHaveLength(93);
    expect(catalogue.filter((e) => e.kind === "async")).toHaveLength(67);
  });

  it("uses only the known names, injected values and argument types", () => {
    const type = /^(record:[A-Z][A-Za-z]*|string|bool|i32|i64|u32|u64|f64|json)(\[\])?\??$/;
    for (const entry of catalogue) {
      expect(entry.name, entry.name).toMatch(/^[a-z][a-z0-9_]{5,24}$/);
      for (const injected of entry.injected) {
        expect(["app", "state", "pending_open"], entry.name).toContain(injected);
      }
      const keys = entry.args.map((a) => a.key);
      expect(new Set(keys).size, entry.name).toBe(keys.length);
      for (const arg of entry.args) expect(arg.type, `${entry.name}.${arg.key}`).toMatch(type);
    }
    // Only media_put takes its body as raw bytes, and putMedia sends it.
    expect(catalogue.filter((e) => e.body === "bytes").map((e) => e.name)).toEqual([...bytesCommands]);
  });
});

describe("api", () => {
  const commands = Object.keys(methodTable) as (keyof typeof methodTable)[];

  it("has exactly one method per table entry, named by the camel-case rule", () => {
    const camel = (command: string) =>
      command
        .split("_")
        .map((w, i) => (i === 0 ? w : w[0].toUpperCase() + w.slice(1)))
        .join("");
    const names = commands.map(methodName);
    expect(Object.keys(api)).toEqual(names);
    const exceptions = commands.filter((c) => methodName(c) !== camel(c));
    expect(exceptions).toEqual(["save_note_info"]);
    expect(methodName("save_note_info")).toBe("saveNote");
    expect(Object.isFrozen(api)).toBe(true);
  });

  it.each(commands)("%s sends the catalogue's keys in order, values unchanged", async (command) => {
    const entry = byName.get(command);
    expect(entry, `${command} is not a backend command`).toBeDefined();
    const params = methodTable[command].params;
    const values = params.map((_, i) => ({ position: i }));
    await methods[methodName(command)](...values);
    const [sent, args] = onlyCall();
    expect(sent).toBe(command);
    expect(Object.keys(args)).toEqual(entry!.args.map((a) => a.key));
    params.forEach((spec, i) => expect(args[specKey(spec)]).toBe(values[i]));
  });

  it("fills only arguments the backend reads as optional with null", () => {
    for (const command of commands) {
      const types = new Map(byName.get(command)!.args.map((a) => [a.key, a.type]));
      for (const spec of methodTable[command].params) {
        if (typeof spec !== "string" && spec.fill === null) {
          expect(types.get(spec.key), `${command}.${spec.key}`).toMatch(/\?$/);
        }
      }
    }
  });

  it("returns the command call itself, answer and failure alike", async () => {
    const call = Promise.resolve({ state: "ok" });
    invokeMock.mockReturnValueOnce(call);
    expect(api.gitSyncRun()).toBe(call);

    invokeMock.mockRejectedValueOnce("This note was renamed or deleted.");
    await expect(api.saveNote({ path: "/n/a.note" } as never)).rejects.toBe("This note was renamed or deleted.");
  });

  it("sends an empty object for every method without parameters", async () => {
    const bare = commands.filter((c) => methodTable[c].params.length === 0);
    expect(bare.length).toBeGreaterThan(10);
    for (const command of bare) {
      invokeMock.mockClear();
      await methods[methodName(command)]();
      expect(onlyCall()).toEqual([command, {}]);
    }
  });

  it("saveNote calls save_note_info with the single key payload", async () => {
    const payload = { path: "/n/a.note" };
    await api.saveNote(payload as never);
    expect(onlyCall()).toEqual(["save_note_info", { payload }]);
  });

  it("addToHome makes notebooks unless told otherwise", async () => {
    await api.addToHome(["/a"]);
    expect(onlyCall()).toEqual(["add_to_home", { paths: ["/a"], makeNotebook: true }]);
    invokeMock.mockClear();
    await api.addToHome(["/a"], false);
    expect(onlyCall()).toEqual(["add_to_home", { paths: ["/a"], makeNotebook: false }]);
  });

  it("assistantAttach does not send the message unless asked", async () => {
    await api.assistantAttach("claude", ["/n/a.note"], "look");
    expect(onlyCall()).toEqual([
      "assistant_attach",
      { host: "claude", notePaths: ["/n/a.note"], text: "look", send: false },
    ]);
  });

  it("optional texts left out travel as null", async () => {
    await api.setNotebookMeta("/nb");
    expect(onlyCall()).toEqual(["set_notebook_meta", { path: "/nb", name: null, description: null }]);
    invokeMock.mockClear();
    await api.setNotebookMeta("/nb", undefined, "about");
    expect(onlyCall()).toEqual(["set_notebook_meta", { path: "/nb", name: null, description: "about" }]);
    invokeMock.mockClear();
    await api.addTodayTitle("/nb/a.note");
    expect(onlyCall()).toEqual(["add_today_title", { path: "/nb/a.note", format: null }]);
  });

  it("quickAsk fills its last four arguments, with a fresh list each call", async () => {
    await api.quickAsk(7, "gemini", "why?", true, false);
    await api.quickAsk(8, "gemini", "how?", false, false);
    const [first, second] = invokeMock.mock.calls.map((c) => c[1] as Record<string, unknown>);
    expect(first).toEqual({
      id: 7,
      host: "gemini",
      text: "why?",
      fresh: true,
      private: false,
      notePaths: [],
      filePaths: [],
      resume: null,
      prefs: null,
    });
    expect(Object.keys(first)).toEqual(byName.get("quick_ask")!.args.map((a) => a.key));
    expect(first.notePaths).not.toBe(second.notePaths);
  });

  it("leaves out an argument without a fill instead of sending undefined", () => {
    const args = argumentObject(methodTable.gnb_remember.params, ["/nb/a.note"]);
    expect(args).toEqual({ notePath: "/nb/a.note" });
    expect("also" in args).toBe(false);
  });
});

describe("frame's direct commands", () => {
  it("with the api and putMedia, reach every command of the catalogue", () => {
    const unreached = catalogue
      .map((e) => e.name)
      .filter(
        (name) =>
          !(name in methodTable) &&
          !(name in directCommandKeys) &&
          !(bytesCommands as readonly string[]).includes(name),
      );
    expect(unreached).toEqual([]);
  });

  it("send the catalogue's keys", () => {
    for (const [command, keys] of Object.entries(directCommandKeys)) {
      const entry = byName.get(command);
      expect(entry, command).toBeDefined();
      expect(keys, command).toEqual(entry!.args.map((a) => a.key));
      expect(command in methodTable, `${command} is also an api method`).toBe(false);
    }
  });

  it("go out as one call with the given object, or {} without arguments", async () => {
    await invokeDirect("take_pending_open");
    expect(onlyCall()).toEqual(["take_pending_open", {}]);
    invokeMock.mockClear();
    await invokeDirect("native_views_cover", { on: true, rect: null });
    expect(onlyCall()).toEqual(["native_views_cover", { on: true, rect: null }]);
  });
});

describe("bytes and host commands", () => {
  it("putMedia sends the bytes themselves with the extension header", async () => {
    const bytes = new Uint8Array([137, 80, 78, 71]);
    await putMedia(bytes, "png");
    expect(invokeMock).toHaveBeenCalledTimes(1);
    expect(invokeMock.mock.calls[0]).toEqual(["media_put", bytes, { headers: { "x-ext": "png" } }]);
  });

  // The host answers its "plugin:" commands itself, by name; a key it does not
  // know answers "not available", so every key sent must stand in its sources.
  it("sends only keys the desktop host answers", () => {
    const sources = ["framework_commands.cpp", "dialogs.cpp"]
      .map((f) => readFileSync(new URL(`../../../src/lib/${f}`, import.meta.url), "utf8"))
      .join("\n");
    const known = new Set(sources.match(/"plugin:[a-z]+\|[a-z_]+"/g)?.map((k) => k.slice(1, -1)));
    for (const command of hostCommands) expect(known, command).toContain(command);
    expect(hostCommands.some((c) => c in methodTable || c in directCommandKeys)).toBe(false);
  });

  it("go out as one call with the given object, or {} without arguments", async () => {
    await invokeHost("plugin:window|is_visible");
    expect(onlyCall()).toEqual(["plugin:window|is_visible", {}]);
    invokeMock.mockClear();
    await invokeHost("plugin:dialog|open", { directory: true, multiple: false });
    expect(onlyCall()).toEqual(["plugin:dialog|open", { directory: true, multiple: false }]);
  });
});

describe("backend events", () => {
  it("lists the thirteen events", () => {
    expect(backendEvents).toHaveLength(13);
  });

  it("a subscription ended before it completes is dropped when it completes", async () => {
    const stop = vi.fn();
    let complete!: (unlisten: () => void) => void;
    let deliver!: (payload: unknown) => void;
    listenMock.mockImplementation((_event, handler) => {
      deliver = handler as (payload: unknown) => void;
      return new Promise((resolve) => (complete = resolve));
    });
    const handler = vi.fn();
    const end = subscribeBackend("git-sync-changed", handler);
    end();
    complete(stop);
    await Promise.resolve();
    await Promise.resolve();
    expect(stop).toHaveBeenCalledTimes(1);
    deliver(["/a.note"]);
    expect(handler).not.toHaveBeenCalled();
  });

  it("a live subscription delivers payloads until it is ended", async () => {
    const stop = vi.fn();
    let deliver!: (payload: unknown) => void;
    listenMock.mockImplementation(async (_event, handler) => {
      deliver = handler as (payload: unknown) => void;
      return stop;
    });
    const handler = vi.fn();
    const end = subscribeBackend("pdf-index", handler);
    await Promise.resolve();
    await Promise.resolve();
    deliver({ state: "running", done: 0, total: 2 });
    expect(handler).toHaveBeenCalledWith({ state: "running", done: 0, total: 2 });
    end();
    expect(stop).toHaveBeenCalledTimes(1);
    end();
    expect(stop).toHaveBeenCalledTimes(1);
  });
});
