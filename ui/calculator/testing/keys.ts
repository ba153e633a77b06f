// Typing for tests: a text in the computer keyboard's spelling, with "{key}"
// for any calculator key by its id ("{shift}", "{sd}", "{right}").

import { KEYBOARD } from "../cardGeometry";
import type { CalcEngine } from "../engine";
import {
  deleteBack,
  insertChar,
  insertTemplate,
  moveLeft,
  moveRight,
  moveVertical,
  newEditor,
  type Slot,
} from "../expr";
import { keyAction, type KeyId, type Layer } from "../keys";

/** The key presses a text stands for, with SHIFT or ALPHA pressed first where the keyboard map says so. */
export function keySequence(text: string): KeyId[] {
  const keys: KeyId[] = [];
  for (let i = 0; i < text.length; i++) {
    if (text[i] === "{") {
      const end = text.indexOf("}", i);
      keys.push(text.slice(i + 1, end) as KeyId);
      i = end;
      continue;
    }
    const mapped = KEYBOARD[text[i]];
    if (!mapped) throw new Error(`no key for "${text[i]}"`);
    const [layer, key] = mapped;
    if (layer !== "plain") keys.push(layer);
    keys.push(key);
  }
  return keys;
}

export function type(calc: CalcEngine, text: string): CalcEngine {
  for (const key of keySequence(text)) calc.press(key);
  return calc;
}

/**
 * Builds an expression with the editor alone (no engine): keys as for `type`,
 * and "[item]" for a character token no key types directly ("[°]", "[v:in>cm]").
 */
export function slotFromKeys(text: string): Slot {
  const ed = newEditor();
  let layer: Layer = "plain";
  const tokens = text.split(/(\[[^\]]+\])/).filter(Boolean);
  const keys = tokens.flatMap((t) => (t.startsWith("[") ? [t] : keySequence(t)));
  for (const key of keys as string[]) {
    if (key.startsWith("[")) {
      insertChar(ed, key.slice(1, -1));
      continue;
    }
    if (key === "shift" || key === "alpha") {
      layer = key;
      continue;
    }
    if (key === "left") moveLeft(ed);
    else if (key === "right") moveRight(ed);
    else if (key === "up" || key === "down") moveVertical(ed, key);
    else if (key === "del") deleteBack(ed);
    else {
      const action = keyAction(key as KeyId, layer);
      if (action?.t === "ins") insertChar(ed, action.ch);
      else if (action?.t === "tpl") insertTemplate(ed, action.name, layer === "plain" && action.name === "frac");
      else throw new Error(`key ${key} does not type in layer ${layer}`);
    }
    layer = "plain";
  }
  return ed.root;
}
