// The overview of every key: the rebindable actions by group, then the fixed keys.

import { Fragment } from "react";
import { ACTION_GROUPS, ACTIONS, FIXED_OVERVIEW, displayCombo } from "./keyBindings";
import { useBindings } from "./useBindings";

export function ShortcutsSheet() {
  const bindings = useBindings();
  const fixedGroups = [...new Set(FIXED_OVERVIEW.map((row) => row.group))];
  return (
    <div className="shortcuts-sheet">
      {ACTION_GROUPS.map((group) => (
        <section key={group} className="shortcuts-group">
          <h3>{group}</h3>
          {ACTIONS.filter((a) => a.group === group).map((a) => {
            const combos = bindings[a.id] ?? [];
            return (
              <div key={a.id} className="shortcut-row" data-action={a.id}>
                <span className="shortcut-keys">
                  {combos.length === 0 ? (
                    <kbd className="keycap">—</kbd>
                  ) : (
                    combos.map((c) => (
                      <kbd key={c} className="keycap">
                        {displayCombo(c)}
                      </kbd>
                    ))
                  )}
                </span>
                <span className="shortcut-label">{a.label}</span>
              </div>
            );
          })}
        </section>
      ))}
      {fixedGroups.map((group) => (
        <section key={group} className="shortcuts-group">
          <h3>{group}</h3>
          {FIXED_OVERVIEW.filter((row) => row.group === group).map((row) => (
            <Fragment key={row.keys}>
              <div className="shortcut-row">
                <span className="shortcut-keys">
                  <kbd className="keycap">{row.keys}</kbd>
                </span>
                <span className="shortcut-label">{row.action}</span>
              </div>
            </Fragment>
          ))}
        </section>
      ))}
    </div>
  );
}
